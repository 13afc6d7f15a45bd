#pragma once
// The album to take along: the eight embedded tracks rendered by the engine's own mixer and
// written as FLAC files, "NN - Title.flac", with tags and the cover picture.
//
// Each file is encoded into a hidden temporary file in the target folder and given its final
// name only once it is complete and synced, so a failure (a full disk, an unwritable folder)
// never leaves part of a file under a final name. A file already there is replaced only when
// `force` is set. Before the first file is written the export removes temporary files that an
// export ended outright left behind, checks all eight names and the free space, and makes all
// eight temporary files; a failure there writes nothing. A later failure, or SIGINT, SIGTERM or
// SIGHUP (platform/termination.h), removes the file being written and keeps the complete ones.
#include <filesystem>
#include <ostream>

struct ExportRequest {
    std::filesystem::path folder;  // made, with its parents, when missing
    bool force = false;
};

// Writes the album; reports one progress line per track and every failure on `messages`.
// True when all eight files were written.
bool exportAlbum(const ExportRequest& request, std::ostream& messages);
