#pragma once
// PNG images from memory into RGBA, through libpng.
#include "core/byte_buffer.h"

#include <cstdint>
#include <memory>

// A decoded picture: rows top first, each width × 4 bytes of R, G, B, A, no gaps.
struct RgbaImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    ByteBuffer pixels;
};

// The read state of one decode; libpng reads through it from a buffer it does not own.
struct PngMemoryReader {
    const std::uint8_t* cursor = nullptr;
    std::uint32_t remaining = 0;

    // True when `image` holds the decoded picture of the PNG file in `bytes`.
    bool decodePng(const ByteBuffer& bytes, RgbaImage& image);
};

// A decode spread over several calls, for a thread that must not be held for long: start() reads
// the signature and the header and sizes `image`; each readRows() decodes up to `rows` more rows
// into it, top first. It takes and rejects the same files as decodePng, with the same pixels:
// false from a call when the file is broken or not one the decoder takes, and from every call
// after that. `bytes` and `image` must outlive the decode; so must `reader`, when one is given
// to read through (its state tells how far the reading got), instead of one of the decoder's own.
class PngRowDecoder {
public:
    explicit PngRowDecoder(PngMemoryReader* reader = nullptr);
    ~PngRowDecoder();
    PngRowDecoder(const PngRowDecoder&) = delete;
    PngRowDecoder& operator=(const PngRowDecoder&) = delete;

    bool start(const ByteBuffer& bytes, RgbaImage& image);
    bool readRows(std::uint32_t rows);
    // Whether every row is in: the image is whole.
    bool finished() const;

private:
    struct State;
    std::unique_ptr<State> state;
};
