#include "gfx/png_decoder.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <limits>
#include <new>

// What the decoder takes, beyond the two colour types: 8 bits a sample and rows in stored order.
// Other bit depths and interlaced files are rejected rather than converted, since every picture
// the program carries is 8-bit and not interlaced. A header that claims more than
// `maxImageSide` pixels on a side (libpng's user limits, checked while it reads the header) or
// a pixel array beyond `maxPixelBytes` fails before anything is allocated for the pixels; the
// 64-bit product cannot overflow for 31-bit PNG dimensions. Every ancillary chunk is passed
// over uninterpreted (libpng goes on handling only IHDR, PLTE, tRNS, IDAT and IEND): none changes
// these pixels, and a damaged or oversized text or profile chunk then costs no memory.
namespace {

constexpr png_uint_32 maxImageSide = 16384;
constexpr std::uint64_t maxPixelBytes = std::uint64_t{64} << 20;
constexpr std::size_t signatureBytes = 8;

// libpng's read callback. A request for more bytes than remain copies nothing and raises a libpng
// error, so a truncated file ends the decode instead of going on with bytes never supplied.
void readPngData(png_structp png, png_bytep destination, size_t length) {
    auto* reader = static_cast<PngMemoryReader*>(png_get_io_ptr(png));
    if (reader == nullptr || length > reader->remaining) png_error(png, "unexpected end of PNG data");
    std::memcpy(destination, reader->cursor, length);
    reader->cursor += length;
    reader->remaining -= static_cast<std::uint32_t>(length);
}

// Replaces libpng's default error handler, which would also print the message: the decoder
// reports nothing beyond its result.
[[noreturn]] void leaveDecode(png_structp png, png_const_charp) { png_longjmp(png, 1); }

// The read and info structures of one decode, destroyed on every way out of it.
struct PngReadStructs {
    png_structp png = nullptr;
    png_infop info = nullptr;

    PngReadStructs() = default;
    PngReadStructs(const PngReadStructs&) = delete;
    PngReadStructs& operator=(const PngReadStructs&) = delete;
    ~PngReadStructs() {
        if (png != nullptr) png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
    }
};

// Reads the header and every row. libpng leaves this frame by longjmp on any error, so it holds
// no object with a destructor and reads no local written after the setjmp once it has jumped
// back; what it fills belongs to the caller.
bool readImage(png_structp png, png_infop info, RgbaImage& image, ByteBuffer& row) {
    if (setjmp(png_jmpbuf(png)) != 0) return false;

    png_read_info(png, info);
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colorType = 0;
    int interlace = 0;
    if (png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr) == 0)
        return false;
    image.width = width;
    image.height = height;

    if (colorType != PNG_COLOR_TYPE_RGB && colorType != PNG_COLOR_TYPE_RGB_ALPHA) return false;
    if (bitDepth != 8 || interlace != PNG_INTERLACE_NONE) return false;
    const std::uint64_t pixelBytes = std::uint64_t{width} * height * 4;
    if (pixelBytes > maxPixelBytes) return false;
    const std::size_t inputPixelBytes = colorType == PNG_COLOR_TYPE_RGB ? 3 : 4;
    const std::size_t rowBytes = png_get_rowbytes(png, info);
    if (rowBytes != std::size_t{width} * inputPixelBytes) return false;

    image.pixels.resize(static_cast<std::size_t>(pixelBytes));
    row.resize(rowBytes);
    std::uint8_t* out = image.pixels.data();
    for (png_uint_32 y = 0; y < height; ++y) {
        png_read_row(png, row.data(), nullptr);
        if (colorType == PNG_COLOR_TYPE_RGB_ALPHA) {
            std::memcpy(out, row.data(), rowBytes);
            out += rowBytes;
            continue;
        }
        const std::uint8_t* in = row.data();
        for (png_uint_32 x = 0; x < width; ++x, in += 3, out += 4) {
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
            out[3] = 0xFF;
        }
    }
    return true;
}

}  // namespace

bool PngMemoryReader::decodePng(const ByteBuffer& bytes, RgbaImage& image) {
    cursor = bytes.data();
    if (bytes.size() > std::numeric_limits<std::uint32_t>::max()) return false;
    remaining = static_cast<std::uint32_t>(bytes.size());
    if (remaining < signatureBytes) return false;
    const std::uint8_t* signature = cursor;
    cursor += signatureBytes;
    remaining -= signatureBytes;
    if (png_sig_cmp(signature, 0, signatureBytes) != 0) return false;

    PngReadStructs structs;
    structs.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, leaveDecode, nullptr);
    if (structs.png == nullptr) return false;
    structs.info = png_create_info_struct(structs.png);
    if (structs.info == nullptr) return false;
    png_set_read_fn(structs.png, this, readPngData);
    png_set_sig_bytes(structs.png, signatureBytes);
    png_set_user_limits(structs.png, maxImageSide, maxImageSide);
    png_set_keep_unknown_chunks(structs.png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);

    ByteBuffer row;
    try {
        return readImage(structs.png, structs.info, image, row);
    } catch (const std::bad_alloc&) {
        return false;
    }
}
