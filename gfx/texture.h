#pragma once
// Textures of the drawing layer (gfx/quad_layer.h) and the one drawing primitive. All on the
// thread that draws.
#include <cstddef>
#include <cstdint>

// A rectangle of an image's pixels, [left, right) × [top, bottom), rows top first.
struct PixelBounds {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool empty() const { return right <= left || bottom <= top; }
};

// The smallest rectangle holding every pixel of `width` × `height` RGBA `pixels` (rows top
// first) whose alpha is not 0; empty when there is none.
PixelBounds opaqueBounds(const std::uint8_t* pixels, int width, int height);

// Owns one of the drawing layer's texture names from construction to destruction. Not copyable.
class Texture {
public:
    Texture();
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    unsigned name() const { return textureName; }

    // Fills the texture with `width` × `height` RGBA pixels, rows top first, as fillTexture
    // does. Records the image's size and its opaque bounds.
    void uploadTexture(const std::uint8_t* pixels, int width, int height);

#ifdef ORVANTA_WEB_PICTURE
    // Fills the texture from a PNG file of `width` × `height` pixels, which the page decodes.
    void fillFromPng(const std::uint8_t* png, std::size_t bytes, int width, int height);
#endif

    // The last upload's size (0 × 0 before any) and the part of it that is not transparent.
    int width() const { return imageWidth; }
    int height() const { return imageHeight; }
    const PixelBounds& opaque() const { return opaqueArea; }

private:
    unsigned textureName = 0;
    int imageWidth = 0;
    int imageHeight = 0;
    PixelBounds opaqueArea;
};

// Fills `texture` with the embedded "PNG" image `resourceId`: false, with the texture left as it
// was, when the image is missing or does not decode.
[[nodiscard]] bool loadImageTexture(unsigned resourceId, Texture& texture);

// An axis-aligned rectangle at (x, y), w × h window pixels, with texture coordinates that show
// an image upright. Draws with whatever colour, texture and state are current.
void drawQuad(int x, int y, int w, int h);

// The part `part` of `texture`'s image, drawn where it falls when the whole image is drawn with
// its top left at (x, y) and `texelsPerUnit` of its pixels to a unit: the same pixels with the
// same texture coordinates, without the rest. Draws with whatever colour and state are current;
// binds `texture`.
void drawImagePart(const Texture& texture, int x, int y, const PixelBounds& part, int texelsPerUnit = 1);
