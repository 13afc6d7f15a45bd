/*
 * Turns a pixel canvas into PNG bytes in memory and, separately, puts a byte buffer on disk.
 * encodePng builds a table of row pointers into the canvas and hands it to encodeInto, which
 * drives libpng; one PngOutput serves as both the write target and the place for the error text. A
 * libpng error runs recordError, jumps back into encodeInto and leaves encodePng as an exception.
 */
#include "png_file.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

namespace {

struct PngOutput {
    std::vector<std::uint8_t>* bytes;
    char message[256];
};

void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<PngOutput*>(png_get_io_ptr(png));
    out->bytes->insert(out->bytes->end(), data, data + length);
}

// With a null flush callback libpng would fall back to one that treats the io pointer as a FILE*,
// so an empty function is passed.
void flushNothing(png_structp) {}

void recordError(png_structp png, png_const_charp message) {
    auto* out = static_cast<PngOutput*>(png_get_error_ptr(png));
    std::snprintf(out->message, sizeof out->message, "%s", message);
    // libpng requires that its error handler does not return; this lands in the setjmp branch of
    // encodeInto.
    png_longjmp(png, 1);
}

void ignoreWarning(png_structp, png_const_charp) {}

// libpng leaves through longjmp on an error, so this frame holds no object with a destructor.
bool encodeInto(const RgbaPixels& pixels, const std::vector<png_bytep>& rows, PngOutput& out) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &out, recordError, ignoreWarning);
    if (png == nullptr) {
        std::snprintf(out.message, sizeof out.message, "libpng could not start");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    // An error in a later libpng call resumes here with setjmp non-zero, so this one branch frees
    // both structs.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, appendBytes, flushNothing);
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, static_cast<png_uint_32>(pixels.width), static_cast<png_uint_32>(pixels.height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, const_cast<png_bytepp>(rows.data()));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

std::vector<std::uint8_t> encodePng(const RgbaPixels& pixels) {
    std::vector<std::uint8_t> bytes;
    std::vector<png_bytep> rows(static_cast<std::size_t>(pixels.height));
    for (int y = 0; y < pixels.height; ++y) rows[static_cast<std::size_t>(y)] = const_cast<png_bytep>(pixels.at(0, y));
    PngOutput out{&bytes, {}};
    if (!encodeInto(pixels, rows, out)) throw std::runtime_error(std::string("PNG encoding failed: ") + out.message);
    return bytes;
}

void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::error_code error;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), error);
    if (error) throw std::runtime_error("cannot create " + path.parent_path().string() + ": " + error.message());
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) throw std::runtime_error("cannot write " + path.string() + ": " + std::strerror(errno));
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose may overwrite errno, so the reason for a failed write is saved first. fclose also
    // flushes, so a full disk may show up only there, and then the newer errno is reported.
    const int writeErrno = errno;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed)
        throw std::runtime_error("cannot write " + path.string() + ": " + std::strerror(written ? errno : writeErrno));
}
