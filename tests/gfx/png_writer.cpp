/*
 * Builds PNG files in memory and finds or repairs chunks in existing ones. encodePng sends samples
 * through libpng and so yields valid files, while assemblePng writes any chunks it is given, with
 * matching lengths and CRCs but no check of their content. Sample bytes come from fixed formulas,
 * so the same arguments give the same picture. A spec that does not fit together aborts the
 * program instead of returning a broken fixture.
 */
#include "png_writer.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void appendToBytes(png_structp png, png_bytep data, size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Memory needs no flush, but the function must be passed: given null, libpng falls back to its own
// flush, which treats the io pointer as a FILE.
void flushNothing(png_structp) {}

// libpng requires that an error handler does not return.
[[noreturn]] void writeFailed(png_structp, png_const_charp message) {
    std::fprintf(stderr, "png_writer: libpng refused the fixture: %s\n", message);
    std::abort();
}

void putBigEndian(std::uint8_t* at, std::uint32_t value) {
    at[0] = static_cast<std::uint8_t>(value >> 24);
    at[1] = static_cast<std::uint8_t>(value >> 16);
    at[2] = static_cast<std::uint8_t>(value >> 8);
    at[3] = static_cast<std::uint8_t>(value);
}

// Each byte is widened before the shift; as a plain int, a first byte of 0x80 or more would be
// shifted into the sign bit.
std::uint32_t getBigEndian(const std::uint8_t* at) {
    return std::uint32_t{at[0]} << 24 | std::uint32_t{at[1]} << 16 | std::uint32_t{at[2]} << 8 | at[3];
}

// An ICC v2 display profile of 400 bytes: the header and one private tag of noise. libpng
// rejects an iCCP chunk shorter than the 132-byte profile header, so the profile must not
// compress below that.
Bytes iccProfile() {
    constexpr std::uint32_t length = 400;
    Bytes icc(length, 0);
    putBigEndian(&icc[0], length);
    putBigEndian(&icc[8], 0x02100000);
    std::memcpy(&icc[12], "mntrRGB XYZ ", 12);
    std::memcpy(&icc[36], "acsp", 4);
    // Fixed-point numbers with 16 fraction bits: 0xF6D6 / 65536 is 0.9642 and 0x00010000 is 1.
    const std::uint32_t d50[3] = {0x0000F6D6, 0x00010000, 0x0000D32D};
    for (int i = 0; i < 3; ++i) putBigEndian(&icc[68 + 4 * i], d50[i]);
    // One tag: the count at 128 and a 12-byte entry at 132 put its data at 144, leaving 256 of the
    // 400 bytes for noise.
    putBigEndian(&icc[128], 1);
    std::memcpy(&icc[132], "ornv", 4);
    putBigEndian(&icc[136], 144);
    putBigEndian(&icc[140], length - 144);
    const Bytes body = noiseBytes(length - 144, 99);
    std::copy(body.begin(), body.end(), icc.begin() + 144);
    return icc;
}

// Every chunk the writer makes goes to `out`; libpng's error handler aborts, so this frame never
// jumps.
void writePng(const PngSpec& spec, const std::vector<png_bytep>& rows, const Bytes& icc, Bytes& out) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, writeFailed, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, appendToBytes, flushNothing);
    // libpng writes an IDAT chunk each time this buffer fills, so its size sets the length of the
    // chunks.
    png_set_compression_buffer_size(png, spec.idatChunkBytes);
    png_set_IHDR(png, info, spec.width, spec.height, spec.bitDepth, spec.colorType,
                 spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::array<png_color, 256> palette{};
    if (spec.colorType == PNG_COLOR_TYPE_PALETTE) {
        for (std::size_t i = 0; i < palette.size(); ++i)
            palette[i] = {static_cast<png_byte>(i), static_cast<png_byte>(255 - i), static_cast<png_byte>(i / 2)};
        // Only as many entries as the depth can address are written: 16 at 4 bits, 256 at 8, so
        // every index in the noise is valid.
        png_set_PLTE(png, info, palette.data(), 1 << spec.bitDepth);
    }
    if (spec.ancillary) {
        png_set_pHYs(png, info, 2835, 2835, PNG_RESOLUTION_METER);
        png_set_cHRM(png, info, 0.3127, 0.3290, 0.64, 0.33, 0.30, 0.60, 0.15, 0.06);
        png_set_iCCP(png, info, "test profile", PNG_COMPRESSION_TYPE_BASE, icc.data(),
                     static_cast<png_uint_32>(icc.size()));
    }
    // Writes the header and the chunks set so far, so the palette and the ancillary data must be
    // set before it.
    png_write_info(png, info);
    if (spec.interlaced) png_set_interlace_handling(png);
    png_write_image(png, const_cast<png_bytepp>(rows.data()));
    // The null info means no further metadata; only IEND follows the image data.
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
}

}  // namespace

// A palette pixel is one sample, its index. Types not listed count as four channels, RGBA among
// them.
int channelsOf(int colorType) {
    switch (colorType) {
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_PALETTE:
        return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGB:
        return 3;
    default:
        return 4;
    }
}

Bytes noiseBytes(std::size_t count, std::uint32_t seed) {
    Bytes out(count);
    std::uint32_t state = seed * 2654435761u + 1;
    for (auto& b : out) {
        state = state * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of such a generator repeat after short
        // cycles. Unsigned arithmetic wraps, so the bytes are the same on every platform.
        b = static_cast<std::uint8_t>(state >> 24);
    }
    return out;
}

// `channels` must be 3 or 4. Red rises from 0 to 255 across, green does so downwards, and blue
// alternates in 50-pixel squares: x = 60, y = 40 gives 1 + 0, which is odd, so 255. Alpha falls
// from 255 to 55. A side of one pixel gets a fixed value, as the division would be by zero.
Bytes testPattern(std::uint32_t width, std::uint32_t height, int channels) {
    Bytes out(std::size_t{width} * height * channels);
    std::size_t at = 0;
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            out[at++] = static_cast<std::uint8_t>(width > 1 ? x * 255 / (width - 1) : 0);
            out[at++] = static_cast<std::uint8_t>(height > 1 ? y * 255 / (height - 1) : 0);
            out[at++] = static_cast<std::uint8_t>((x / 50 + y / 50) % 2 ? 255 : 0);
            if (channels == 4) out[at++] = static_cast<std::uint8_t>(255 - (width > 1 ? x * 200 / (width - 1) : 0));
        }
    }
    return out;
}

Bytes encodePng(const PngSpec& spec) {
    // The division rounds down, so below 8 bits the width must fill whole bytes: 16 pixels at 4
    // bits are 8 bytes.
    const std::size_t rowBytes = std::size_t{spec.width} * channelsOf(spec.colorType) * spec.bitDepth / 8;
    // libpng is given only row pointers and cannot tell when the samples run out, so a short array
    // would be read past its end.
    if (spec.samples.size() != rowBytes * spec.height) {
        std::fprintf(stderr, "png_writer: %zu sample bytes for %u rows of %zu\n", spec.samples.size(), spec.height,
                     rowBytes);
        std::abort();
    }
    std::vector<png_bytep> rows(spec.height);
    // libpng asks for non-const rows but only reads them. They point into spec.samples, which must
    // stay unchanged until the file is written.
    for (std::uint32_t y = 0; y < spec.height; ++y)
        rows[y] = const_cast<png_bytep>(spec.samples.data() + y * rowBytes);
    Bytes out;
    writePng(spec, rows, iccProfile(), out);
    return out;
}

Bytes assemblePng(const std::vector<PngChunk>& chunks) {
    Bytes out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    for (const PngChunk& chunk : chunks) {
        const std::size_t start = out.size();
        out.resize(start + 8);
        putBigEndian(&out[start], static_cast<std::uint32_t>(chunk.data.size()));
        std::memcpy(&out[start + 4], chunk.type.data(), 4);
        out.insert(out.end(), chunk.data.begin(), chunk.data.end());
        // The CRC covers type and data but not the length field. For an empty IEND that is the
        // four type bytes alone.
        const auto crc = crc32(0, &out[start + 4], static_cast<uInt>(4 + chunk.data.size()));
        out.resize(out.size() + 4);
        putBigEndian(&out[out.size() - 4], static_cast<std::uint32_t>(crc));
    }
    return out;
}

// Values go in unchecked, so a test can ask for a zero width or an unknown colour type. Bytes 10
// and 11, compression and filter method, stay 0, the only value PNG defines for them.
PngChunk headerChunk(std::uint32_t width, std::uint32_t height, int bitDepth, int colorType, int interlace) {
    PngChunk chunk{"IHDR", Bytes(13, 0)};
    putBigEndian(&chunk.data[0], width);
    putBigEndian(&chunk.data[4], height);
    chunk.data[8] = static_cast<std::uint8_t>(bitDepth);
    chunk.data[9] = static_cast<std::uint8_t>(colorType);
    chunk.data[12] = static_cast<std::uint8_t>(interlace);
    return chunk;
}

namespace {

// Calls fn(typeOffset, dataLength) for every whole chunk header in `png`.
template <typename Fn>
void forEachChunk(const Bytes& png, Fn&& fn) {
    // The walk starts behind the 8-byte signature and steps over length, type, data and CRC. Only
    // the chunk's header is sure to lie inside the file: a false length can reach past the end,
    // which ends the loop.
    for (std::size_t at = 8; at + 8 <= png.size();) {
        const std::uint32_t length = getBigEndian(&png[at]);
        fn(at + 4, length);
        at += std::size_t{12} + length;
    }
}

}  // namespace

// Gives the offset just past the CRC of the last such chunk, or 0 if there is none.
std::size_t endOfLastChunk(const Bytes& png, const char* type) {
    std::size_t end = 0;
    forEachChunk(png, [&](std::size_t typeAt, std::uint32_t length) {
        if (std::memcmp(&png[typeAt], type, 4) == 0) end = typeAt + 4 + length + 4;
    });
    return end;
}

std::size_t dataOfFirstChunk(const Bytes& png, const char* type) {
    std::size_t first = 0;
    forEachChunk(png, [&](std::size_t typeAt, std::uint32_t) {
        // Zero can stand for "not found" because chunk data starts at offset 16 at the earliest.
        if (first == 0 && std::memcmp(&png[typeAt], type, 4) == 0) first = typeAt + 4;
    });
    return first;
}

void repairChunkCrcs(Bytes& png) {
    std::size_t at = 8;
    while (at + 12 <= png.size()) {
        const std::uint32_t length = getBigEndian(&png[at]);
        // Comparing with what is left avoids a sum that could wrap. A chunk claiming more than the
        // file holds ends the repair, and the bytes from there on stay as they were.
        if (length > png.size() - at - 12) break;
        const std::size_t crcAt = at + 8 + length;
        putBigEndian(&png[crcAt], static_cast<std::uint32_t>(crc32(0, &png[at + 4], length + 4)));
        at = crcAt + 4;
    }
}
