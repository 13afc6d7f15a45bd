#include "gfx/texture.h"

#include "gfx/png_decoder.h"
#include "gfx/resources.h"
#include "platform/message_box.h"

#include <GL/gl.h>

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

void Texture::uploadTexture(const std::uint8_t* pixels, int width, int height) {
    glBindTexture(GL_TEXTURE_2D, textureName);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
}

void loadImageTexture(unsigned resourceId, Texture& texture) {
    RgbaImage image;
    bool decoded = false;
    {
        ByteBuffer file;
        if (!loadResource(resourceId, "PNG", file)) fatalError("Failed to load image");
        PngMemoryReader reader;
        decoded = reader.decodePng(file, image);
    }
    if (!decoded) fatalError("Failed to load image");
    texture.uploadTexture(image.pixels.data(), static_cast<int>(image.width), static_cast<int>(image.height));
}

void fatalError(const char* message) {
    platform::showMessageBox(message, "Fail occured");
    std::exit(1);
}

void drawQuad(int x, int y, int w, int h) {
    glBegin(GL_TRIANGLE_STRIP);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2i(x, y + h);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2i(x + w, y + h);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2i(x, y);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2i(x + w, y);
    glEnd();
}
