// libFuzzer entry for decodePng: any bytes either fail or give exactly width × height × 4 bytes
// of pixels, and the reader never points outside the input. Built with -DORVANTA_FUZZ=ON and
// clang; scripts/ci.d/30-fuzz-png.sh runs it.
#include "gfx/png_decoder.h"
#include "png_writer.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // CRCs are repaired, or mutated chunks would almost all fail libpng's CRC check before their
    // contents reach the decoder (the unit tests cover damaged CRCs). The decoder then reads a
    // buffer of exactly the input's size, so that reading past its end is caught.
    Bytes input(data, data + size);
    repairChunkCrcs(input);
    ByteBuffer bytes;
    bytes.resize(size);
    if (size > 0) std::memcpy(bytes.data(), input.data(), size);

    RgbaImage image;
    PngMemoryReader reader;
    const bool decoded = reader.decodePng(bytes, image);
    if (decoded && image.pixels.size() != std::uint64_t{image.width} * image.height * 4) __builtin_trap();
    if (size >= 8 && (reader.remaining > size || reader.cursor != bytes.data() + (size - reader.remaining)))
        __builtin_trap();
    return 0;
}
