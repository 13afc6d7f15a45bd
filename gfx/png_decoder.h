#pragma once
// PNG images from memory into RGBA, through libpng.
#include "core/byte_buffer.h"

#include <cstdint>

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
