#include "gfx/quad_layer.h"

#include <GL/gl.h>

void beginQuads(int units) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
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
