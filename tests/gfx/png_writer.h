#pragma once
// PNG files for the decoder and texture tests, written with libpng's write API or assembled
// chunk by chunk when a header must say what libpng would refuse to write.
#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

struct PngSpec {
    std::uint32_t width = 1;
    std::uint32_t height = 1;
    int colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    int bitDepth = 8;
    bool interlaced = false;
    // Adds pHYs, iCCP and cHRM ahead of the image data.
    bool ancillary = false;
    // Rows top first in the file's own layout: width × channels × bitDepth / 8 bytes a row.
    Bytes samples;
    // Small values split the image data into many IDAT chunks.
    std::size_t idatChunkBytes = 8192;
};

int channelsOf(int colorType);

// A deterministic pseudo-random fill of `count` bytes: rows that no PNG filter predicts well.
Bytes noiseBytes(std::size_t count, std::uint32_t seed);

// The picture the GL tests draw: red grows left to right, green top to bottom, blue is a
// 50-pixel checkerboard, alpha falls with x. `channels` 3 leaves alpha out.
Bytes testPattern(std::uint32_t width, std::uint32_t height, int channels);

// Aborts the test program when libpng refuses the image description.
Bytes encodePng(const PngSpec& spec);

// The eight signature bytes followed by the chunks, each with its length and CRC.
struct PngChunk {
    std::string type;
    Bytes data;
};
Bytes assemblePng(const std::vector<PngChunk>& chunks);
PngChunk headerChunk(std::uint32_t width, std::uint32_t height, int bitDepth, int colorType, int interlace = 0);

// Offset of the first byte after the chunk of `type` that ends latest in `png` (its CRC included);
// 0 when there is none.
std::size_t endOfLastChunk(const Bytes& png, const char* type);
// Offset of the first byte of the data of the first chunk of `type`; 0 when there is none.
std::size_t dataOfFirstChunk(const Bytes& png, const char* type);

// Rewrites the CRC of every whole chunk after the first 8 bytes to match its type and data;
// stops at the first chunk that runs past the end.
void repairChunkCrcs(Bytes& png);
