// The still the page shows until its program draws: the first frame, drawn natively by the
// player's own renderer, as PNG files at one and at two pixels a unit.
//
//   web_still OUT_1X.png OUT_2X.png
//
// Run with SDL_VIDEODRIVER=offscreen where there is no display.
#include "first_frame.h"

#include <png.h>

#include <cstdio>

namespace {

bool writePng(const char* path, int side) {
    const auto frame = drawFirstFrame(side);
    if (frame.size() != static_cast<std::size_t>(side) * side * 4) {
        std::fprintf(stderr, "web_still: no OpenGL context for the %d-pixel frame\n", side);
        return false;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(side);
    image.height = static_cast<png_uint_32>(side);
    // The frame is opaque: three channels make a smaller file of the same picture.
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb;
    rgb.reserve(frame.size() / 4 * 3);
    for (std::size_t i = 0; i < frame.size(); i += 4) rgb.insert(rgb.end(), frame.begin() + i, frame.begin() + i + 3);
    if (!png_image_write_to_file(&image, path, 0, rgb.data(), 0, nullptr)) {
        std::fprintf(stderr, "web_still: could not write %s: %s\n", path, image.message);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s OUT_1X.png OUT_2X.png\n", argv[0]);
        return 2;
    }
    return writePng(argv[1], 400) && writePng(argv[2], 800) ? 0 : 1;
}
