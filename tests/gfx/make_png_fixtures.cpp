// Writes the PNG fixtures the tests embed (`textures DIR`, committed under tests/gfx/fixtures)
// or the seed corpus of the decoder's fuzzer (`seeds DIR`).
#include "png_writer.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// The colour type must be RGB or RGBA, because testPattern writes at least three samples a pixel
// into a buffer sized by the channel count.
PngSpec patternSpec(std::uint32_t width, std::uint32_t height, int colorType) {
    PngSpec spec;
    spec.width = width;
    spec.height = height;
    spec.colorType = colorType;
    spec.samples = testPattern(width, height, channelsOf(colorType));
    return spec;
}

PngSpec noiseSpec(std::uint32_t width, std::uint32_t height, int colorType, int bitDepth, bool interlaced) {
    PngSpec spec;
    spec.width = width;
    spec.height = height;
    spec.colorType = colorType;
    spec.bitDepth = bitDepth;
    spec.interlaced = interlaced;
    // The seed comes from the size, so each run writes the same file. A 4 x 4 RGB picture at 16
    // bits needs 4 * 4 * 3 * 16 / 8 = 96 bytes.
    spec.samples = noiseBytes(std::size_t{width} * height * channelsOf(colorType) * bitDepth / 8, width * height);
    return spec;
}

using Files = std::vector<std::pair<std::string, Bytes>>;

// The cut file is the first half of the large picture: it keeps the signature and header but lacks
// the end of the image data. The grey one is a complete PNG in a layout the decoder refuses.
Files textureFixtures() {
    PngSpec picture = patternSpec(400, 400, PNG_COLOR_TYPE_RGB_ALPHA);
    picture.ancillary = true;
    const Bytes pictureFile = encodePng(picture);
    return {
        {"picture-400x400.png", pictureFile},
        {"strip-400x50.png", encodePng(patternSpec(400, 50, PNG_COLOR_TYPE_RGB_ALPHA))},
        {"button-30x30.png", encodePng(patternSpec(30, 30, PNG_COLOR_TYPE_RGB))},
        {"cut.png", Bytes(pictureFile.begin(), pictureFile.begin() + static_cast<long>(pictureFile.size() / 2))},
        {"grey.png", encodePng(noiseSpec(30, 30, PNG_COLOR_TYPE_GRAY, 8, false))},
    };
}

// The seeds are small and cover refused layouts as well as accepted ones, so mutations start from
// files that reach different parts of the decoder.
Files fuzzSeeds() {
    PngSpec ancillary = noiseSpec(30, 30, PNG_COLOR_TYPE_RGB_ALPHA, 8, false);
    ancillary.ancillary = true;
    PngSpec manyChunks = noiseSpec(24, 24, PNG_COLOR_TYPE_RGB, 8, false);
    // The 1,728 bytes of noise hardly compress, so 128-byte pieces spread them over more than ten
    // IDAT chunks.
    manyChunks.idatChunkBytes = 128;
    return {
        {"rgb.png", encodePng(noiseSpec(5, 4, PNG_COLOR_TYPE_RGB, 8, false))},
        {"rgba.png", encodePng(noiseSpec(7, 3, PNG_COLOR_TYPE_RGB_ALPHA, 8, false))},
        {"pattern.png", encodePng(patternSpec(60, 40, PNG_COLOR_TYPE_RGB_ALPHA))},
        {"ancillary.png", encodePng(ancillary)},
        {"many-idat.png", encodePng(manyChunks)},
        {"grey.png", encodePng(noiseSpec(6, 6, PNG_COLOR_TYPE_GRAY, 8, false))},
        {"grey-alpha.png", encodePng(noiseSpec(6, 6, PNG_COLOR_TYPE_GRAY_ALPHA, 8, false))},
        {"palette.png", encodePng(noiseSpec(6, 6, PNG_COLOR_TYPE_PALETTE, 8, false))},
        {"rgb16.png", encodePng(noiseSpec(4, 4, PNG_COLOR_TYPE_RGB, 16, false))},
        {"rgba-interlaced.png", encodePng(noiseSpec(9, 9, PNG_COLOR_TYPE_RGB_ALPHA, 8, true))},
    };
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || (std::strcmp(argv[1], "textures") != 0 && std::strcmp(argv[1], "seeds") != 0)) {
        std::fprintf(stderr, "usage: %s textures|seeds DIR\n", argv[0]);
        return 2;
    }
    const Files files = std::strcmp(argv[1], "textures") == 0 ? textureFixtures() : fuzzSeeds();
    for (const auto& [name, bytes] : files) {
        const std::string path = std::string(argv[2]) + "/" + name;
        // DIR must exist already, since fopen creates no folders.
        std::FILE* out = std::fopen(path.c_str(), "wb");
        const bool written = out != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
        // Buffered bytes may reach the disk only at fclose, so a full disk can show up first here.
        // Closing before `written` is tested also releases the file after a short write.
        if (out != nullptr && std::fclose(out) != 0) {
            std::fprintf(stderr, "%s: could not finish writing\n", path.c_str());
            return 1;
        }
        if (!written) {
            std::fprintf(stderr, "%s: could not write\n", path.c_str());
            // The first failure ends the run; files written before it stay in DIR.
            return 1;
        }
    }
    return 0;
}
