#include "app/album_export.h"

#include "app/flac_file.h"
#include "audio/module_render.h"
#include "core/asset_ids.h"
#include "core/byte_buffer.h"
#include "core/module_title.h"
#include "core/output_format.h"
#include "core/resources.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdio.h>  // renameat2
#include <memory>
#include <sys/stat.h>
#include <string>
#include <system_error>
#include <unistd.h>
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

// Closes the descriptor and removes the temporary file unless it was handed over.
struct TemporaryFile {
    std::filesystem::path path;
    int fd = -1;
    bool kept = false;

    ~TemporaryFile() {
        if (fd >= 0) ::close(fd);
        if (!path.empty() && !kept) ::unlink(path.c_str());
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

// Renders and encodes one track into a temporary file beside its target, then gives it the
// target's name. False with `error` set on any failure; nothing is left behind then.
bool writeTrack(const Track& track, const FlacTags& cover, bool force,
                std::uint64_t& lengthFrames, std::string& error) {
    TemporaryFile temp;
    std::string hidden = ".";
    hidden += track.target.filename().string();
    hidden += ".XXXXXX";
    std::string pattern = (track.target.parent_path() / hidden).string();
    temp.fd = ::mkstemp(pattern.data());
    if (temp.fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    temp.path = pattern;
    ::fchmod(temp.fd, newFileMode());

    std::uint64_t length = 0;
    bool encoded = true;
    {
        std::unique_ptr<FlacWriter> writer;
        const RenderResult result = renderModule(
            track.module.data(), track.module.size(), rate, length,
            [&](const std::int16_t* frames, std::size_t count) {
                if (!writer) writer = std::make_unique<FlacWriter>(temp.fd, rate, length, tagsFor(track, cover));
                return writer->write(frames, count);
            });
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
        track.title = moduleTitle({track.module.data(), track.module.size()});
        if (track.title.empty()) track.title = "Track " + std::to_string(track.number);
        std::string name = fileTitle(track.title);
        if (name.empty()) name = "Track " + std::to_string(track.number);
        track.target = folder / (twoDigits(track.number) + " - " + name + ".flac");
    }
    if (!request.force) {
        bool clear = true;
        for (const Track& track : tracks) {
            if (taken(track.target)) {
                messages << "orvanta: " << track.target.string() << " exists\n";
                clear = false;
            }
        }
        if (!clear) {
            messages << "orvanta: nothing was written; --force replaces existing files\n";
            return false;
        }
    }

    FlacTags cover;
    ByteBuffer coverPng;
    if (loadResource(asset::cover, "PNG", coverPng)) {
        pngSize(coverPng, cover.coverWidth, cover.coverHeight);
        if (cover.coverWidth != 0) cover.coverPng.assign(coverPng.data(), coverPng.data() + coverPng.size());
    }

    for (const Track& track : tracks) {
        const auto started = std::chrono::steady_clock::now();
        std::uint64_t length = 0;
        std::string error;
        if (!writeTrack(track, cover, request.force, length, error)) {
            messages << "orvanta: cannot write " << track.target.string() << ": " << error << '\n';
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
