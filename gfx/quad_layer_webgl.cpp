#include "gfx/quad_layer.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstdio>

namespace {

// Units go to clip space by a scale and an offset (x, y scale; x, y offset).
constexpr const char* vertexSource = R"(
attribute vec2 position;
attribute vec2 texcoord;
uniform vec4 projection;
varying vec2 uv;
void main() {
    uv = texcoord;
    gl_Position = vec4(position * projection.xy + projection.zw, 0.0, 1.0);
}
)";

// Put before each fragment shader: texture coordinates of an 800-texel image need more than
// half precision to land texel for pixel.
constexpr const char* fragmentPrecision = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
)";

// The texel scaled by the colour, as the fixed function modulates; or the colour alone.
constexpr const char* texturedSource = R"(
uniform sampler2D image;
uniform vec4 colour;
varying vec2 uv;
void main() { gl_FragColor = texture2D(image, uv) * colour; }
)";

constexpr const char* plainSource = R"(
uniform vec4 colour;
void main() { gl_FragColor = colour; }
)";

enum Attribute : GLuint { positionAttribute, texcoordAttribute };

struct Program {
    GLuint name = 0;
    GLint projection = -1;
    GLint colour = -1;
};

// The layer's objects live as long as the page's one context; they are made by the first frame.
struct Layer {
    bool made = false;
    bool usable = false;
    Program textured;
    Program plain;
    GLuint vertices = 0;
    const Program* current = &textured;
    float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};
Layer layer;

GLuint compileShader(GLenum kind, const char* source) {
    const GLuint shader = glCreateShader(kind);
    const char* parts[] = {kind == GL_FRAGMENT_SHADER ? fragmentPrecision : "", source};
    glShaderSource(shader, 2, parts, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled) return shader;
    char log[512] = "";
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    std::fprintf(stderr, "orvanta: a drawing shader does not compile: %s\n", log);
    glDeleteShader(shader);
    return 0;
}

Program linkProgram(GLuint vertexShader, const char* fragmentSource) {
    Program program;
    if (!vertexShader) return program;
    const GLuint fragmentShader = compileShader(GL_FRAGMENT_SHADER, fragmentSource);
    if (!fragmentShader) return program;
    const GLuint name = glCreateProgram();
    glAttachShader(name, vertexShader);
    glAttachShader(name, fragmentShader);
    glBindAttribLocation(name, positionAttribute, "position");
    glBindAttribLocation(name, texcoordAttribute, "texcoord");
    glLinkProgram(name);
    glDeleteShader(fragmentShader);
    GLint linked = GL_FALSE;
    glGetProgramiv(name, GL_LINK_STATUS, &linked);
    if (!linked) {
        char log[512] = "";
        glGetProgramInfoLog(name, sizeof log, nullptr, log);
        std::fprintf(stderr, "orvanta: a drawing program does not link: %s\n", log);
        glDeleteProgram(name);
        return program;
    }
    program.name = name;
    program.projection = glGetUniformLocation(name, "projection");
    program.colour = glGetUniformLocation(name, "colour");
    return program;
}

// Made once: a context that cannot compile them will not on the next frame either.
void makeLayer() {
    layer.made = true;
    const GLuint vertexShader = compileShader(GL_VERTEX_SHADER, vertexSource);
    layer.textured = linkProgram(vertexShader, texturedSource);
    layer.plain = linkProgram(vertexShader, plainSource);
    if (vertexShader) glDeleteShader(vertexShader);
    glGenBuffers(1, &layer.vertices);
    glBindBuffer(GL_ARRAY_BUFFER, layer.vertices);
    glBufferData(GL_ARRAY_BUFFER, 16 * sizeof(float), nullptr, GL_DYNAMIC_DRAW);
    layer.usable = layer.textured.name && layer.plain.name && layer.vertices;
}

}  // namespace

void prepareQuads() {
    if (!layer.made) makeLayer();
}

void beginQuads(int units) {
    prepareQuads();
    if (!layer.usable) return;
    glBindBuffer(GL_ARRAY_BUFFER, layer.vertices);
    glVertexAttribPointer(positionAttribute, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
    glVertexAttribPointer(texcoordAttribute, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float),
                          reinterpret_cast<const void*>(2 * sizeof(float)));
    glEnableVertexAttribArray(positionAttribute);
    glEnableVertexAttribArray(texcoordAttribute);
    glActiveTexture(GL_TEXTURE0);
    // Unit 0 to -1 and `units` to 1 across, y flipped; the textured program is left in use.
    const float scale = 2.0f / static_cast<float>(units);
    for (const Program* program : {&layer.plain, &layer.textured}) {
        glUseProgram(program->name);
        glUniform4f(program->projection, scale, -scale, -1.0f, 1.0f);
    }
    layer.current = &layer.textured;
}

void setQuadColour(float red, float green, float blue, float alpha) {
    const float components[4] = {red, green, blue, alpha};
    for (int i = 0; i < 4; ++i) layer.colour[i] = std::clamp(components[i], 0.0f, 1.0f);
}

void setQuadTextured(bool textured) {
    const Program* wanted = textured ? &layer.textured : &layer.plain;
    if (wanted == layer.current || !layer.usable) return;
    layer.current = wanted;
    glUseProgram(wanted->name);
}

void issueQuad(float left, float top, float right, float bottom, float s0, float t0, float s1, float t1) {
    if (!layer.usable) return;
    const float vertices[16] = {left, bottom, s0, t1, right, bottom, s1, t1, left, top, s0, t0, right, top, s1, t0};
    glUniform4fv(layer.current->colour, 1, layer.colour);
    glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof vertices, vertices);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}
