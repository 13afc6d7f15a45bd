#include "gfx/quad_layer.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstdio>

namespace {

// Every quad is the same four corners (0 or 1 across and down) placed by two uniforms: its
// rectangle in units (left, top, right, bottom) and its texture coordinates (s0, t0, s1, t1). A
// quad then costs WebGL two small uniform calls and a draw, not an upload of its vertices. mix()
// with a weight of 0 or 1 gives either end exactly. Units go to clip space by a scale and an
// offset (x, y scale; x, y offset).
constexpr const char* vertexSource = R"(
attribute vec2 corner;
uniform vec4 rectangle;
uniform vec4 texcoords;
uniform vec4 projection;
varying vec2 uv;
void main() {
    uv = mix(texcoords.xy, texcoords.zw, corner);
    gl_Position = vec4(mix(rectangle.xy, rectangle.zw, corner) * projection.xy + projection.zw, 0.0, 1.0);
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

enum Attribute : GLuint { cornerAttribute };

struct Program {
    GLuint name = 0;
    GLint projection = -1;
    GLint rectangle = -1;
    GLint texcoords = -1;
    GLint colour = -1;
    // The colour its uniform holds (none at first): each call into WebGL costs the page's main
    // thread, and most quads of a frame share their program's last colour.
    float shownColour[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
};

// The layer's objects live as long as the page's one context; they are made by the first frame.
struct Layer {
    bool made = false;
    bool usable = false;
    Program textured;
    Program plain;
    GLuint vertices = 0;
    Program* current = &textured;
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
    glBindAttribLocation(name, cornerAttribute, "corner");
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
    program.rectangle = glGetUniformLocation(name, "rectangle");
    program.texcoords = glGetUniformLocation(name, "texcoords");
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
    // The corners in the order of a strip: bottom left, bottom right, top left, top right.
    const float corners[8] = {0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f};
    glGenBuffers(1, &layer.vertices);
    glBindBuffer(GL_ARRAY_BUFFER, layer.vertices);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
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
    glVertexAttribPointer(cornerAttribute, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glEnableVertexAttribArray(cornerAttribute);
    glActiveTexture(GL_TEXTURE0);
    // Unit 0 to -1 and `units` to 1 across, y flipped; the textured program is left in use.
    const float scale = 2.0f / static_cast<float>(units);
    for (Program* program : {&layer.plain, &layer.textured}) {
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
    Program* wanted = textured ? &layer.textured : &layer.plain;
    if (wanted == layer.current || !layer.usable) return;
    layer.current = wanted;
    glUseProgram(wanted->name);
}

void issueQuad(float left, float top, float right, float bottom, float s0, float t0, float s1, float t1) {
    if (!layer.usable) return;
    Program& program = *layer.current;
    if (!std::equal(layer.colour, layer.colour + 4, program.shownColour)) {
        std::copy(layer.colour, layer.colour + 4, program.shownColour);
        glUniform4fv(program.colour, 1, layer.colour);
    }
    glUniform4f(program.rectangle, left, top, right, bottom);
    glUniform4f(program.texcoords, s0, t0, s1, t1);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}
