#include "app/album_export.h"

#include "app/flac_file.h"
#include "audio/module_render.h"
#include "core/asset_ids.h"
#include "core/byte_buffer.h"
#include "core/module_title.h"
#include "core/output_format.h"
#include "core/resources.h"
#include "platform/termination.h"

#include <cerrno>
#include <climits>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdio.h>  // renameat2
#include <memory>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <string>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr int trackCount = static_cast<int>(asset::tracks.size());
constexpr int rate = output::rate;
constexpr const char* album = "Orvanta";
constexpr const char* artist = "The Orvanta developers";
constexpr const char* year = "2026";

struct Track {
    int number = 0;  // 1..8
    ByteBuffer module;
    std::string message;
    std::string title;  // the module's, or "Track N" when it has none
    double seconds = 0.0;  // its length as played
    std::filesystem::path target;
};

// A title as a file name: no path separators, no control characters, no leading dot.
std::string fileTitle(const std::string& title) {
    std::string name;
    for (const char c : title) name.push_back(c == '/' || static_cast<unsigned char>(c) < 0x20 ? '_' : c);
    while (!name.empty() && (name.front() == '.' || name.front() == ' ')) name.erase(name.begin());
    return name;
}

std::string twoDigits(int n) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", n);
    return text;
}

std::string minutesSeconds(std::uint64_t frames) {
    const std::uint64_t seconds = (frames + rate / 2) / rate;
    char text[32];
    std::snprintf(text, sizeof text, "%llu:%02llu", static_cast<unsigned long long>(seconds / 60),
                  static_cast<unsigned long long>(seconds % 60));
    return text;
}

// The PNG's own width and height, from its header; 0 × 0 when it is not a PNG.
void pngSize(const ByteBuffer& png, std::uint32_t& width, std::uint32_t& height) {
    width = height = 0;
    if (png.size() < 24 || std::memcmp(png.data(), "\x89PNG\r\n\x1a\n", 8) != 0) return;
    const auto be32 = [&](std::size_t at) {
        return std::uint32_t{png.data()[at]} << 24 | std::uint32_t{png.data()[at + 1]} << 16 |
               std::uint32_t{png.data()[at + 2]} << 8 | std::uint32_t{png.data()[at + 3]};
    };
    width = be32(16);
    height = be32(20);
}

// Permissions of a new file as open() would give them: rw for all, less the umask.
mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

FlacTags tagsFor(const Track& track, const FlacTags& cover) {
    FlacTags tags = cover;
    tags.comments = {
        {"TITLE", track.title},
        {"ALBUM", album},
        {"ARTIST", artist},
        {"TRACKNUMBER", std::to_string(track.number)},
        {"TRACKTOTAL", std::to_string(trackCount)},
        {"DATE", year},
    };
    if (!track.message.empty()) tags.comments.emplace_back("COMMENT", track.message);
    return tags;
}

// The hidden name a track is written under: ".NN - Title.flac.XXXXXX" beside its target, the
// X's made unique by mkstemp.
constexpr std::size_t uniqueLength = 6;
std::string temporaryPrefix(const std::filesystem::path& target) { return "." + target.filename().string() + "."; }

// A track's file while it is written: created empty, closed and removed unless it was handed
// over under its final name.
struct TemporaryFile {
    std::filesystem::path path;
    int fd = -1;
    bool kept = false;

    TemporaryFile() = default;
    TemporaryFile(TemporaryFile&& other) noexcept
        : path(std::move(other.path)), fd(std::exchange(other.fd, -1)), kept(std::exchange(other.kept, true)) {}
    TemporaryFile& operator=(TemporaryFile&&) = delete;
    ~TemporaryFile() {
        if (fd >= 0) ::close(fd);
        if (!path.empty() && !kept) ::unlink(path.c_str());
    }

    // False with `error` set when the file cannot be made.
    bool create(const std::filesystem::path& target, std::string& error) {
        std::string name = (target.parent_path() / temporaryPrefix(target)).string() + std::string(uniqueLength, 'X');
        fd = ::mkstemp(name.data());
        if (fd < 0) {
            error = std::strerror(errno);
            return false;
        }
        path = name;
        ::fchmod(fd, newFileMode());
        return true;
    }
};

// Whether anything, even a dangling link, has that name.
bool taken(const std::filesystem::path& path) {
    std::error_code ignored;
    return std::filesystem::symlink_status(path, ignored).type() != std::filesystem::file_type::not_found;
}

// Moves the complete file `from` to `to` in the same folder. Without `force` an existing `to` is
// never replaced: renameat2's no-replace flag, or where the file system lacks it link() and
// unlink(), or where it lacks hard links too (FAT) a check just before rename().
bool giveName(const std::filesystem::path& from, const std::filesystem::path& to, bool force, std::string& error) {
    if (force) {
        if (::rename(from.c_str(), to.c_str()) == 0) return true;
        error = std::strerror(errno);
        return false;
    }
    const auto refused = [&](int code) {
        error = code == EEXIST ? "the file appeared meanwhile; --force replaces it" : std::strerror(code);
        return false;
    };
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return refused(errno);
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return true;
    }
    if (errno != EPERM && errno != ENOTSUP) return refused(errno);
    if (taken(to)) return refused(EEXIST);
    if (::rename(from.c_str(), to.c_str()) == 0) return true;
    return refused(errno);
}

// Renders and encodes one track into its temporary file, then gives that the target's name.
// False with `error` set on any failure or when the program is asked to end; the temporary file
// is removed then, by its owner.
bool writeTrack(const Track& track, TemporaryFile& temp, const FlacTags& cover, bool force,
                std::uint64_t& lengthFrames, std::string& error) {
    std::uint64_t length = 0;
    bool encoded = true;
    {
        std::unique_ptr<FlacWriter> writer;
        const RenderResult result = renderModule(
            track.module.data(), track.module.size(), rate, length,
            [&](const std::int16_t* frames, std::size_t count) {
                if (platform::terminationRequested()) return false;
                if (!writer) writer = std::make_unique<FlacWriter>(temp.fd, rate, length, tagsFor(track, cover));
                return writer->write(frames, count);
            });
        if (platform::terminationRequested()) {
            error = "interrupted";
            return false;
        }
        if (result == RenderResult::NotAModule) {
            error = "the embedded module is not playable";
            return false;
        }
        if (result == RenderResult::Stalled) {
            error = "the engine stopped rendering";
            return false;
        }
        encoded = writer && writer->finish();
        if (!encoded) error = writer ? writer->error() : "the module has no frames";
    }
    if (!encoded) return false;
    const bool synced = ::fsync(temp.fd) == 0;
    const int syncError = errno;
    const bool closed = ::close(temp.fd) == 0;
    temp.fd = -1;
    if (!synced || !closed) {
        error = std::strerror(synced ? errno : syncError);
        return false;
    }
    if (!giveName(temp.path, track.target, force, error)) return false;
    temp.kept = true;
    lengthFrames = length;
    return true;
}

// Removes the temporary files of these tracks that an export ended outright (SIGKILL, a power
// cut) left behind: regular files named as writeTrack names them, nothing else.
void sweepStaleTemporaries(const std::filesystem::path& folder, const std::vector<Track>& tracks, std::ostream& messages) {
    std::error_code failed;
    for (const auto& entry : std::filesystem::directory_iterator(folder, failed)) {
        const std::string name = entry.path().filename().string();
        for (const Track& track : tracks) {
            const std::string prefix = temporaryPrefix(track.target);
            if (name.size() != prefix.size() + uniqueLength || name.compare(0, prefix.size(), prefix) != 0) continue;
            std::error_code ignored;
            if (!entry.is_regular_file(ignored) || entry.is_symlink(ignored)) continue;
            if (std::filesystem::remove(entry.path(), ignored))
                messages << "orvanta: removed " << entry.path().string() << ", left by an earlier export\n";
        }
    }
}

// Every target name free, or with `force` held by a file that may be replaced. One line for each
// that is not; true when all are.
bool targetsFree(const std::vector<Track>& tracks, bool force, std::ostream& messages) {
    bool clear = true;
    for (const Track& track : tracks) {
        std::error_code ignored;
        const auto type = std::filesystem::symlink_status(track.target, ignored).type();
        if (type == std::filesystem::file_type::not_found) continue;
        if (!force) {
            messages << "orvanta: " << track.target.string() << " exists\n";
            clear = false;
        } else if (type != std::filesystem::file_type::regular && type != std::filesystem::file_type::symlink) {
            messages << "orvanta: " << track.target.string() << " is in the way and is not a file\n";
            clear = false;
        }
    }
    return clear;
}

// Room for the album on the folder's file system, counting each track at its PCM size (more
// than its FLAC file can take) plus its tags and cover. False after one line when there is not.
bool roomFor(const std::filesystem::path& folder, const std::vector<Track>& tracks, std::size_t coverBytes,
             std::ostream& messages) {
    struct statvfs disk {};
    if (::statvfs(folder.c_str(), &disk) != 0) return true;  // unknown: the writes will tell
    constexpr std::uint64_t headerBytes = 64 * 1024;
    std::uint64_t needed = 0;
    for (const Track& track : tracks) {
        const auto frames = static_cast<std::uint64_t>(track.seconds * rate) + renderBlockFrames;
        needed += frames * 4 + coverBytes + headerBytes;
    }
    const std::uint64_t available = static_cast<std::uint64_t>(disk.f_bavail) * disk.f_frsize;
    if (available >= needed) return true;
    constexpr std::uint64_t megabyte = 1000 * 1000;
    messages << "orvanta: " << folder.string() << " has " << available / megabyte << " MB free; the album needs up to "
             << (needed + megabyte - 1) / megabyte << " MB\n";
    return false;
}

}  // namespace

bool exportAlbum(const ExportRequest& request, std::ostream& messages) {
    const std::filesystem::path& folder = request.folder;
    std::error_code made;
    std::filesystem::create_directories(folder, made);
    if (made) {
        messages << "orvanta: cannot make the folder " << folder.string() << ": " << made.message() << '\n';
        return false;
    }

    std::vector<Track> tracks(trackCount);
    for (int i = 0; i < trackCount; ++i) {
        Track& track = tracks[static_cast<std::size_t>(i)];
        track.number = i + 1;
        if (!loadResource(asset::tracks[static_cast<std::size_t>(i)], "IT", track.module)) {
            messages << "orvanta: track " << track.number << " is missing from the program\n";
            return false;
        }
        track.message = moduleMessage(track.module.data(), track.module.size());
        track.seconds = moduleSeconds(track.module.data(), track.module.size());
        track.title = moduleTitle({track.module.data(), track.module.size()});
        if (track.title.empty()) track.title = "Track " + std::to_string(track.number);
        std::string name = fileTitle(track.title);
        if (name.empty()) name = "Track " + std::to_string(track.number);
        track.target = folder / (twoDigits(track.number) + " - " + name + ".flac");
    }
    FlacTags cover;
    ByteBuffer coverPng;
    if (loadResource(asset::cover, "PNG", coverPng)) {
        pngSize(coverPng, cover.coverWidth, cover.coverHeight);
        if (cover.coverWidth != 0) cover.coverPng.assign(coverPng.data(), coverPng.data() + coverPng.size());
    }

    // Everything that can be known before the first file is checked first, and every track gets
    // its temporary file, so that a name in the way, a full disk or an unwritable folder stops
    // the export before it has written or replaced anything.
    sweepStaleTemporaries(folder, tracks, messages);
    if (!targetsFree(tracks, request.force, messages)) {
        messages << "orvanta: nothing was written" << (request.force ? "" : "; --force replaces existing files") << '\n';
        return false;
    }
    if (!roomFor(folder, tracks, cover.coverPng.size(), messages)) {
        messages << "orvanta: nothing was written\n";
        return false;
    }
    std::vector<TemporaryFile> temporaries;
    temporaries.reserve(tracks.size());
    for (const Track& track : tracks) {
        std::string error;
        if (!temporaries.emplace_back().create(track.target, error)) {
            messages << "orvanta: cannot write " << track.target.string() << ": " << error << '\n'
                     << "orvanta: nothing was written\n";
            return false;
        }
    }

    for (std::size_t i = 0; i < tracks.size(); ++i) {
        const Track& track = tracks[i];
        const auto started = std::chrono::steady_clock::now();
        std::uint64_t length = 0;
        std::string error;
        if (!writeTrack(track, temporaries[i], cover, request.force, length, error)) {
            messages << "orvanta: cannot write " << track.target.string() << ": " << error << '\n';
            if (i > 0) messages << "orvanta: tracks 1 to " << i << " are complete\n";
            return false;
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        char line[64];
        std::snprintf(line, sizeof line, " (%s, %.1f s)", minutesSeconds(length).c_str(), seconds);
        messages << "orvanta: [" << track.number << '/' << trackCount << "] " << track.target.string() << line << '\n'
                 << std::flush;
    }
    return true;
}
