#include "gfx/texture.h"

#include "core/resources.h"
#include "gfx/png_decoder.h"
#include "gfx/quad_layer.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>

Texture::Texture() {
    GLuint generated = 0;
    glGenTextures(1, &generated);
    textureName = generated;
}

Texture::~Texture() {
    const GLuint generated = textureName;
    glDeleteTextures(1, &generated);
}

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
    opaqueArea = pixels ? opaqueBounds(pixels, width, height) : PixelBounds{};
    glBindTexture(GL_TEXTURE_2D, textureName);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
#ifdef __EMSCRIPTEN__
    // WebGL 1 samples a texture whose sides are not powers of two as black unless it is clamped.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
#else
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
#endif
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
}

bool loadImageTexture(unsigned resourceId, Texture& texture) {
    RgbaImage image;
    bool decoded = false;
    {
        ByteBuffer file;
        if (!loadResource(resourceId, "PNG", file)) return false;
        PngMemoryReader reader;
        decoded = reader.decodePng(file, image);
    }
    if (!decoded) return false;
    texture.uploadTexture(image.pixels.data(), static_cast<int>(image.width), static_cast<int>(image.height));
    return true;
}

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
    const float left = static_cast<float>(x) + static_cast<float>(part.left) / unit;
    const float right = static_cast<float>(x) + static_cast<float>(part.right) / unit;
    const float top = static_cast<float>(y) + static_cast<float>(part.top) / unit;
    const float bottom = static_cast<float>(y) + static_cast<float>(part.bottom) / unit;
    setQuadTexture(texture.name());
    issueQuad(left, top, right, bottom, s0, t0, s1, t1);
}
