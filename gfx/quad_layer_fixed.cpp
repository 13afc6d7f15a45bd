/*
 * Issues each quad to OpenGL at once; colour, texture binding and blending live in the context,
 * not here. A frame runs beginFrame, beginQuads, then the setters and issueQuad, each quad taking
 * the state set before it. Filling a texture also binds it, so setQuadTexture must come before the
 * next textured quad.
 */
#include "gfx/quad_layer.h"

#include <GL/gl.h>

unsigned makeTexture() {
    GLuint generated = 0;
    glGenTextures(1, &generated);
    return generated;
}

void fillTexture(unsigned texture, const std::uint8_t* pixels, int width, int height) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
#ifdef __EMSCRIPTEN__
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
#else
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
#endif
    // Four bytes a pixel make every row a multiple of 4, OpenGL's default unpack alignment, so no
    // padding is expected.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
}

void dropTexture(unsigned texture) {
    const GLuint generated = texture;
    if (generated != 0) glDeleteTextures(1, &generated);
}

void beginFrame(int width, int height) {
    glViewport(0, 0, width, height);
    // The previous frame left alpha masked, and glClear obeys the mask.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(8.0f / 255.0f, 12.0f / 255.0f, 30.0f / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    glDisable(GL_CULL_FACE);
}

void beginQuads(int units) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Bottom is `units` and top is 0, which turns y downward: with 400 units, y = 0 lands at +1
    // and y = 400 at -1.
    glOrtho(0.0, units, units, 0.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_TEXTURE_2D);
}

void setQuadColour(float red, float green, float blue, float alpha) { glColor4f(red, green, blue, alpha); }

void setQuadTextured(bool textured) {
    if (textured)
        glEnable(GL_TEXTURE_2D);
    else
        glDisable(GL_TEXTURE_2D);
}

void setQuadTexture(unsigned texture) { glBindTexture(GL_TEXTURE_2D, texture); }

// Each quad went to OpenGL as it was issued.
void endQuads() {}

void issueQuad(float left, float top, float right, float bottom, float s0, float t0, float s1, float t1) {
    // The bottom pair, then the top pair: two triangles sharing a diagonal.
    glBegin(GL_TRIANGLE_STRIP);
    glTexCoord2f(s0, t1);
    glVertex2f(left, bottom);
    glTexCoord2f(s1, t1);
    glVertex2f(right, bottom);
    glTexCoord2f(s0, t0);
    glVertex2f(left, top);
    glTexCoord2f(s1, t0);
    glVertex2f(right, top);
    glEnd();
}
