#pragma once
// One FLAC file written with libFLAC: 16-bit stereo, tags as Vorbis comments, an optional
// front-cover picture, the audio's MD5 in the stream header.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct FlacTags {
    std::vector<std::pair<std::string, std::string>> comments;  // NAME, value (UTF-8)
    std::vector<std::uint8_t> coverPng;  // empty: no picture
    std::uint32_t coverWidth = 0;
    std::uint32_t coverHeight = 0;
};

// An encoder writing to an open file descriptor that it does not own. Every call after a
// failure fails too; error() then says what went wrong, with the system's text for an I/O error.
class FlacWriter {
public:
    FlacWriter(int file, int rate, std::uint64_t totalFrames, const FlacTags& tags);
    ~FlacWriter();
    FlacWriter(const FlacWriter&) = delete;
    FlacWriter& operator=(const FlacWriter&) = delete;

    bool write(const std::int16_t* frames, std::size_t count);
    // Flushes the last frames and rewrites the stream header (length, MD5).
    bool finish();
    const std::string& error() const { return failure; }

private:
    struct Encoder;
    bool fail(std::string what);

    int fd;
    int ioError = 0;  // errno of the first failed write or seek
    std::string failure;
    Encoder* encoder = nullptr;
    std::vector<std::int32_t> wide;
    friend struct FlacCallbacks;
};
