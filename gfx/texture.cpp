/*
 * Turns embedded PNG images into textures and hands rectangles of them to the quad layer. A load
 * either reads just the size from the PNG header and passes the file on, or decodes it to RGBA and
 * scans the alpha for the opaque area. The recorded size is what drawImagePart divides by to get
 * texture coordinates, so a texture has to be filled before a part of it can draw.
 */
#include "gfx/texture.h"

#include "core/resources.h"
#include "gfx/png_decoder.h"
#include "gfx/quad_layer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

Texture::Texture() : textureName(makeTexture()) {}

Texture::~Texture() { dropTexture(textureName); }

// Starts inside out (left at `width`, right at 0) so that the first visible pixel sets all four
// edges. One visible pixel at (3, 2) gives left 3, top 2, right 4, bottom 3; with none the box
// stays inside out and an all-zero one is returned.
PixelBounds opaqueBounds(const std::uint8_t* pixels, int width, int height) {
    PixelBounds b{width, height, 0, 0};
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 4;
        for (int x = 0; x < width; ++x) {
            if (row[4 * x + 3] == 0) continue;
            b.left = std::min(b.left, x);
            b.right = std::max(b.right, x + 1);
            b.top = std::min(b.top, y);
            b.bottom = std::max(b.bottom, y + 1);
        }
    }
    return b.empty() ? PixelBounds{} : b;
}

void Texture::uploadTexture(const std::uint8_t* pixels, int width, int height) {
    imageWidth = width;
    imageHeight = height;
    // Null pixels still record the size but leave the opaque area empty, so drawing that area
    // issues nothing.
    opaqueArea = pixels ? opaqueBounds(pixels, width, height) : PixelBounds{};
    fillTexture(textureName, pixels, width, height);
}

#ifdef ORVANTA_WEB_PICTURE
namespace {

// A PNG file's size, from its header (the signature, then IHDR: length, type, width, height).
bool pngSize(const ByteBuffer& file, int& width, int& height) {
    static constexpr std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // 24 bytes reach exactly to the end of the height field; testing the size first keeps the
    // later reads inside the file.
    if (file.size() < 24 || !std::equal(std::begin(signature), std::end(signature), file.data()) ||
        std::memcmp(file.data() + 12, "IHDR", 4) != 0)
        return false;
    const auto bigEndian = [&](std::size_t at) {
        // Widened before shifting, as a byte of 0x80 or more moved up 24 bits would not fit an
        // int. Bytes 00 00 03 20 give 800.
        return (std::uint32_t{file.data()[at]} << 24) | (std::uint32_t{file.data()[at + 1]} << 16) | (std::uint32_t{file.data()[at + 2]} << 8) |
               std::uint32_t{file.data()[at + 3]};
    };
    const std::uint32_t w = bigEndian(16);
    const std::uint32_t h = bigEndian(20);
    if (w == 0 || h == 0 || w > 0x7fffffff || h > 0x7fffffff) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

}  // namespace

// The page decodes its pictures with the browser's decoder, off its main thread, so only the
// header is read here. Every texel counts as opaque: drawing the transparent ones too changes
// no pixel.
bool loadImageTexture(unsigned resourceId, Texture& texture) {
    ByteBuffer file;
    int width = 0;
    int height = 0;
    if (!loadResource(resourceId, "PNG", file) || !pngSize(file, width, height)) return false;
    texture.fillFromPng(file.data(), file.size(), width, height);
    return true;
}

void Texture::fillFromPng(const std::uint8_t* png, std::size_t bytes, int width, int height) {
    imageWidth = width;
    imageHeight = height;
    opaqueArea = {0, 0, width, height};
    fillTextureFromPng(textureName, png, bytes);
}
#else
bool loadImageTexture(unsigned resourceId, Texture& texture) {
    RgbaImage image;
    bool decoded = false;
    {
        // The file's bytes and the reader are released with this block, before the upload.
        ByteBuffer file;
        if (!loadResource(resourceId, "PNG", file)) return false;
        PngMemoryReader reader;
        decoded = reader.decodePng(file, image);
    }
    if (!decoded) return false;
    texture.uploadTexture(image.pixels.data(), static_cast<int>(image.width), static_cast<int>(image.height));
    return true;
}
#endif

void drawQuad(int x, int y, int w, int h) {
    issueQuad(static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + w), static_cast<float>(y + h), 0.0f,
              0.0f, 1.0f, 1.0f);
}

void drawImagePart(const Texture& texture, int x, int y, const PixelBounds& part, int texelsPerUnit) {
    if (part.empty() || texture.width() <= 0 || texture.height() <= 0 || texelsPerUnit <= 0) return;
    const auto w = static_cast<float>(texture.width());
    const auto h = static_cast<float>(texture.height());
    const float s0 = static_cast<float>(part.left) / w;
    const float s1 = static_cast<float>(part.right) / w;
    const float t0 = static_cast<float>(part.top) / h;
    const float t1 = static_cast<float>(part.bottom) / h;
    // Texel edges in units; exact in single precision for the halves and quarters they can be.
    const auto unit = static_cast<float>(texelsPerUnit);
    // With x = 10, part.left = 3 and two texels to a unit, the left edge falls at 11.5.
    const float left = static_cast<float>(x) + static_cast<float>(part.left) / unit;
    const float right = static_cast<float>(x) + static_cast<float>(part.right) / unit;
    const float top = static_cast<float>(y) + static_cast<float>(part.top) / unit;
    const float bottom = static_cast<float>(y) + static_cast<float>(part.bottom) / unit;
    // issueQuad records whichever texture is current, so this comes first; it also stays current
    // for later quads.
    setQuadTexture(texture.name());
    issueQuad(left, top, right, bottom, s0, t0, s1, t1);
}
