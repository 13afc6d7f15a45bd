#pragma once
// OpenGL textures, the one drawing primitive, and the fatal-error exit. All on the thread whose
// OpenGL context is current.
#include <cstdint>

// Owns one OpenGL texture name from construction to destruction. Not copyable.
class Texture {
public:
    Texture();
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    unsigned name() const { return textureName; }

    // Binds the texture and fills it with `width` × `height` RGBA pixels, rows top first;
    // linear filtering, repeat wrapping, no mipmaps. The texture stays bound.
    void uploadTexture(const std::uint8_t* pixels, int width, int height);

private:
    unsigned textureName = 0;
};

// Fills `texture` with the embedded "PNG" image `resourceId`; ends the program with
// "Failed to load image" when it is missing or does not decode.
void loadImageTexture(unsigned resourceId, Texture& texture);

// Shows `message` with the caption "Fail occured", then ends the process with exit code 1.
[[noreturn]] void fatalError(const char* message);

// An axis-aligned rectangle at (x, y), w × h window pixels, with texture coordinates that show
// an image upright. Draws with whatever colour, texture and state are current.
void drawQuad(int x, int y, int w, int h);
