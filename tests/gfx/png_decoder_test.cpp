/*
 * Checks the PNG decoder on files built in memory: good ones must give back the pixels that went
 * in as RGBA, and unsupported, cut, damaged or oversized ones must report failure. Whole pictures
 * come from encodePng, while assemblePng strings together chunks that libpng would refuse to
 * write. Each decode() uses a fresh reader and returns it with the image, so a test can also see
 * how far reading got and whether pixel memory was taken.
 */
#include "gfx/png_decoder.h"
#include "png_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// `length` must not exceed bytes.size(). The buffer is exactly that long, so nothing of the
// original file lies behind a cut. An empty buffer skips memcpy, whose pointers must be valid even
// for zero bytes.
ByteBuffer bufferOf(const Bytes& bytes, std::size_t length) {
    ByteBuffer buffer;
    buffer.resize(length);
    if (length > 0) std::memcpy(buffer.data(), bytes.data(), length);
    return buffer;
}

ByteBuffer bufferOf(const Bytes& bytes) { return bufferOf(bytes, bytes.size()); }

Bytes pixelsOf(const RgbaImage& image) { return Bytes(image.pixels.data(), image.pixels.data() + image.pixels.size()); }

// After decode(const Bytes&) the buffer is gone, so the reader's `remaining` may still be used but
// its cursor may not be followed.
struct Decoded {
    bool ok = false;
    RgbaImage image;
    PngMemoryReader reader;
};

Decoded decode(const ByteBuffer& buffer) {
    Decoded d;
    d.ok = d.reader.decodePng(buffer, d.image);
    return d;
}

Decoded decode(const Bytes& bytes) { return decode(bufferOf(bytes)); }

// Colour type and bit depth stay at the PngSpec defaults, which must mean four bytes a pixel, or
// encodePng aborts on the sample count.
PngSpec rgbaSpec(std::uint32_t width, std::uint32_t height, std::uint32_t seed) {
    PngSpec spec;
    spec.width = width;
    spec.height = height;
    spec.samples = noiseBytes(std::size_t{width} * height * 4, seed);
    return spec;
}

TEST(PngDecoder, RgbGainsOpaqueAlpha) {
    PngSpec spec;
    // The height stays at its default of 1, so the six sample bytes are one row of two pixels.
    spec.width = 2;
    spec.colorType = PNG_COLOR_TYPE_RGB;
    spec.samples = {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
    const Decoded d = decode(encodePng(spec));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.image.width, 2u);
    EXPECT_EQ(d.image.height, 1u);
    EXPECT_EQ(pixelsOf(d.image), (Bytes{0xAA, 0xBB, 0xCC, 0xFF, 0xDD, 0xEE, 0xFF, 0xFF}));
}

TEST(PngDecoder, RgbaRowsLaidEndToEndTopFirst) {
    struct Case {
        std::uint32_t width, height;
        std::size_t pixelBytes;
    };
    // A side of 16384 is the longest that decodes; 16385 is refused in the test of huge
    // dimensions.
    for (const Case& c : {Case{30, 30, 3'600}, Case{400, 50, 80'000}, Case{400, 400, 640'000}, Case{7, 3, 84},
                          Case{16384, 1, 65'536}, Case{1, 16384, 65'536}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const PngSpec spec = rgbaSpec(c.width, c.height, c.width + c.height);
        const Decoded d = decode(encodePng(spec));
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(d.image.width, c.width);
        EXPECT_EQ(d.image.height, c.height);
        ASSERT_EQ(d.image.pixels.size(), c.pixelBytes);
        EXPECT_TRUE(pixelsOf(d.image) == spec.samples);
    }
}

TEST(PngDecoder, AncillaryChunksDoNotChangeThePixels) {
    PngSpec plain = rgbaSpec(30, 30, 11);
    PngSpec withChunks = plain;
    withChunks.ancillary = true;
    const Bytes file = encodePng(withChunks);
    // The lookup gives 0 for a chunk that is absent. Without this check the test would pass even
    // if the writer had left the chunks out.
    for (const char* type : {"pHYs", "iCCP", "cHRM"}) EXPECT_NE(dataOfFirstChunk(file, type), 0u) << type;

    const Decoded d = decode(file);
    ASSERT_TRUE(d.ok);
    EXPECT_TRUE(pixelsOf(d.image) == pixelsOf(decode(encodePng(plain)).image));
    EXPECT_TRUE(pixelsOf(d.image) == plain.samples);
}

// Unsupported layouts fail once the header is read: the reader stops where the image data
// begins, so no row has been read.
TEST(PngDecoder, UnsupportedLayoutsFailBeforeAnyRow) {
    struct Case {
        const char* name;
        int colorType, bitDepth;
        bool interlaced;
    };
    for (const Case& c : {Case{"grey", PNG_COLOR_TYPE_GRAY, 8, false},
                          Case{"grey-alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false},
                          Case{"palette", PNG_COLOR_TYPE_PALETTE, 8, false},
                          Case{"palette 4-bit", PNG_COLOR_TYPE_PALETTE, 4, false},
                          Case{"grey 1-bit", PNG_COLOR_TYPE_GRAY, 1, false},
                          Case{"rgb 16-bit", PNG_COLOR_TYPE_RGB, 16, false},
                          Case{"rgba 16-bit", PNG_COLOR_TYPE_RGB_ALPHA, 16, false},
                          Case{"rgb interlaced", PNG_COLOR_TYPE_RGB, 8, true},
                          Case{"rgba interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 8, true}}) {
        SCOPED_TRACE(c.name);
        PngSpec spec;
        spec.width = 16;
        spec.height = 9;
        spec.colorType = c.colorType;
        spec.bitDepth = c.bitDepth;
        spec.interlaced = c.interlaced;
        // At width 16 each row fills whole bytes at every depth used: 8 bytes at 4 bits, 2 bytes
        // at 1 bit. The 4-bit palette picture thus takes 16 * 9 * 4 / 8 = 72 bytes.
        spec.samples = noiseBytes(16 * 9 * channelsOf(c.colorType) * c.bitDepth / 8, 3);
        if (c.colorType == PNG_COLOR_TYPE_PALETTE && c.bitDepth == 8)
            for (auto& index : spec.samples) index %= 256;
        const Bytes file = encodePng(spec);
        const Decoded d = decode(file);
        EXPECT_FALSE(d.ok);
        // libpng's header read ends after the length and type of the first IDAT, so what remains
        // starts at that chunk's data.
        EXPECT_EQ(d.reader.remaining, file.size() - dataOfFirstChunk(file, "IDAT"));
        EXPECT_EQ(d.image.pixels.capacity(), 0u);
    }
}

TEST(PngDecoder, TooShortOrNotAPngFails) {
    const Bytes file = encodePng(rgbaSpec(4, 4, 5));
    // Lengths 0 to 7 cannot hold the 8-byte signature.
    for (std::size_t length = 0; length < 8; ++length) EXPECT_FALSE(decode(bufferOf(file, length)).ok) << length;
    for (std::size_t at = 0; at < 8; ++at) {
        Bytes wrong = file;
        wrong[at] ^= 0x20;
        EXPECT_FALSE(decode(wrong).ok) << "signature byte " << at;
    }
    // Long enough for a signature and more, but the bytes are all zero.
    EXPECT_FALSE(decode(Bytes(64, 0)).ok);
}

// A file cut anywhere up to the end of its image data fails; the trailing IEND is never read,
// so a file that lacks only IEND still holds every pixel and decodes.
TEST(PngDecoder, FileCutAtEveryLength) {
    for (const int colorType : {PNG_COLOR_TYPE_RGB_ALPHA, PNG_COLOR_TYPE_RGB}) {
        SCOPED_TRACE(colorType);
        PngSpec spec;
        spec.width = 30;
        spec.height = 30;
        spec.colorType = colorType;
        spec.ancillary = true;
        spec.idatChunkBytes = 512;
        spec.samples = noiseBytes(30 * 30 * channelsOf(colorType), 17);
        const Bytes file = encodePng(spec);
        // This end includes the CRC of the last IDAT, so a file short of just one CRC byte must
        // still fail. The 12 lengths from here up to the full size are cuts inside IEND.
        const std::size_t imageDataEnd = endOfLastChunk(file, "IDAT");
        ASSERT_GT(imageDataEnd, dataOfFirstChunk(file, "IDAT") + 1024) << "several IDAT chunks expected";
        const Bytes whole = pixelsOf(decode(file).image);
        for (std::size_t length = 0; length < file.size(); ++length) {
            const Decoded d = decode(bufferOf(file, length));
            if (length < imageDataEnd)
                ASSERT_FALSE(d.ok) << "cut at " << length;
            else
                ASSERT_TRUE(d.ok && pixelsOf(d.image) == whole) << "cut at " << length;
        }
    }
}

TEST(PngDecoder, DamagedOrMisplacedCriticalChunksFail) {
    const Bytes file = encodePng(rgbaSpec(20, 20, 23));
    const std::size_t idat = dataOfFirstChunk(file, "IDAT");
    // Leaves out the chunk's CRC. The range is a plain zlib stream only while the file has a
    // single IDAT; with several, the headers between them would be included and the good file
    // below would fail to decode.
    const Bytes idatData(file.begin() + static_cast<long>(idat),
                         file.begin() + static_cast<long>(endOfLastChunk(file, "IDAT")) - 4);

    Bytes badHeaderCrc = file;
    // Signature 8, length and type 8, header data 13: offset 29 is the first byte of the header's
    // CRC.
    badHeaderCrc[8 + 8 + 13] ^= 1;
    Bytes badDataCrc = file;
    badDataCrc[endOfLastChunk(file, "IDAT") - 1] ^= 1;
    Bytes corruptStream = idatData;
    // The low four bits of the first zlib byte name the method, 8 for deflate; flipping them gives
    // 7, which inflate refuses.
    corruptStream[0] ^= 0xFF;
    Bytes shortStream = idatData;
    shortStream.resize(shortStream.size() / 2);

    const PngChunk header = headerChunk(20, 20, 8, PNG_COLOR_TYPE_RGB_ALPHA);
    struct Case {
        const char* name;
        Bytes bytes;
    };
    // assemblePng gives its chunks correct CRCs, so apart from the first two cases each file fails
    // for the fault it is named after.
    const Case cases[] = {
        {"header CRC", badHeaderCrc},
        {"image data CRC", badDataCrc},
        {"no image data", assemblePng({header, {"IEND", {}}})},
        {"no header", assemblePng({{"IDAT", idatData}, {"IEND", {}}})},
        {"unknown critical chunk", assemblePng({header, {"ZZZZ", {1, 2, 3}}, {"IDAT", idatData}, {"IEND", {}}})},
        {"corrupt zlib stream", assemblePng({header, {"IDAT", corruptStream}, {"IEND", {}}})},
        {"too little image data", assemblePng({header, {"IDAT", shortStream}, {"IEND", {}}})},
        {"bad bit depth for RGBA", assemblePng({headerChunk(20, 20, 4, 6), {"IDAT", idatData}, {"IEND", {}}})},
        {"unknown colour type", assemblePng({headerChunk(20, 20, 8, 5), {"IDAT", idatData}, {"IEND", {}}})},
        {"zero width", assemblePng({headerChunk(0, 20, 8, 6), {"IDAT", idatData}, {"IEND", {}}})},
    };
    // The control: the same parts without a fault decode, so the failures below are not caused by
    // how the files are put together.
    EXPECT_TRUE(decode(assemblePng({header, {"IDAT", idatData}, {"IEND", {}}})).ok);
    for (const Case& c : cases) EXPECT_FALSE(decode(c.bytes).ok) << c.name;
}

// Headers that claim pictures too large to hold fail before the pixel array is allocated.
TEST(PngDecoder, HugeDimensionsFailWithoutAllocating) {
    struct Case {
        std::uint32_t width, height;
    };
    const Bytes someData = encodePng(rgbaSpec(4, 4, 1));
    // 4097 x 4096 has both sides within 16384 and still fails, so the area is limited as well as
    // the sides. 16384 x 16384 would need 1 GiB of RGBA pixels, and 0x80000000 lies above PNG's
    // own limit of 2^31 - 1.
    for (const Case& c : {Case{16385, 1}, Case{1, 16385}, Case{16384, 16384}, Case{4097, 4096},
                          Case{0x7FFFFFFF, 0x7FFFFFFF}, Case{0x80000000u, 1}, Case{0xFFFFFFFFu, 0xFFFFFFFFu}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        // The image data is only a two-byte zlib header, so decoding would fail in any case; the
        // capacity check is what shows that the size was refused before allocation.
        const Bytes file =
            assemblePng({headerChunk(c.width, c.height, 8, PNG_COLOR_TYPE_RGB_ALPHA), {"IDAT", {0x78, 0x9C}}, {"IEND", {}}});
        const Decoded d = decode(file);
        EXPECT_FALSE(d.ok);
        EXPECT_EQ(d.image.pixels.capacity(), 0u);
    }
}

// Inputs the fuzzer once found harmful (fixtures/fuzz-regressions, each named after what it
// did), with their CRCs repaired as the fuzzer does: every one fails cleanly.
TEST(PngDecoder, FuzzerFindingsFailCleanly) {
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(ORVANTA_FIXTURES "/fuzz-regressions")) {
        std::ifstream in(entry.path(), std::ios::binary);
        Bytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        repairChunkCrcs(bytes);
        // A file that could not be opened also reads as empty, and would otherwise count as
        // failing cleanly.
        ASSERT_FALSE(bytes.empty()) << entry.path();
        EXPECT_FALSE(decode(bytes).ok) << entry.path();
        ++files;
    }
    // An empty folder would let the loop pass without testing anything.
    EXPECT_GT(files, 0);
}

}  // namespace
