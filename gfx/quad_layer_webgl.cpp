#include "gfx/quad_layer.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace {

// A frame's quads are gathered into one array of vertices, each with its place in units, its
// texture coordinates, how much of the texel it shows (1 textured, 0 plain) and its colour, and go
// to WebGL in one upload when the frame's quads end; each run of quads with the same texture (a
// plain quad goes with any) is then one draw. Every call into WebGL costs the page's main thread,
// more than the drawing itself. Units go to clip space by a scale and an offset (x, y scale; x, y
// offset).
constexpr const char* vertexSource = R"(
attribute vec2 position;
attribute vec3 texcoord;
attribute vec4 colour;
uniform vec4 projection;
varying vec3 uv;
varying vec4 tint;
void main() {
    uv = texcoord;
    tint = colour;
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

// The texel scaled by the colour, as the fixed function modulates; or the colour alone. mix()
// with a weight of 0 or 1 gives either end exactly.
constexpr const char* fragmentSource = R"(
uniform sampler2D image;
varying vec3 uv;
varying vec4 tint;
void main() { gl_FragColor = mix(vec4(1.0), texture2D(image, uv.xy), uv.z) * tint; }
)";

enum Attribute : GLuint { positionAttribute, texcoordAttribute, colourAttribute };

struct Vertex {
    float x, y;
    float s, t, textured;
    float colour[4];
};

// A frame draws a few dozen quads; more than this between two draws are drawn in more than one upload.
constexpr int maxQuads = 128;

// Quads in a row drawn with one texture; 0 while every quad of the run is plain.
struct Run {
    GLuint texture = 0;
    int firstQuad = 0;
    int quads = 0;
};

struct Program {
    GLuint name = 0;
    GLint projection = -1;
};

// The layer's objects live as long as the page's one context; they are made by the first frame.
// The layer is the only user of buffers, programs and vertex attributes on that context, so
// their bindings are made once.
struct Layer {
    bool made = false;
    bool usable = false;
    Program program;
    GLuint vertices = 0;
    GLuint indices = 0;
    int projectedUnits = 0;
    // What the quads issued next are drawn with.
    bool texturing = true;
    GLuint texture = 0;
    float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // The quads gathered since the last draw, and their runs.
    std::array<Vertex, 4 * maxQuads> gathered{};
    std::array<Run, maxQuads> runs{};
    int quadCount = 0;
    int runCount = 0;
    // The texture bound (0: not known), as the last draws left it.
    GLuint bound = 0;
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

Program linkProgram() {
    Program program;
    const GLuint vertexShader = compileShader(GL_VERTEX_SHADER, vertexSource);
    if (!vertexShader) return program;
    const GLuint fragmentShader = compileShader(GL_FRAGMENT_SHADER, fragmentSource);
    if (!fragmentShader) {
        glDeleteShader(vertexShader);
        return program;
    }
    const GLuint name = glCreateProgram();
    glAttachShader(name, vertexShader);
    glAttachShader(name, fragmentShader);
    glBindAttribLocation(name, positionAttribute, "position");
    glBindAttribLocation(name, texcoordAttribute, "texcoord");
    glBindAttribLocation(name, colourAttribute, "colour");
    glLinkProgram(name);
    glDeleteShader(vertexShader);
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
    return program;
}

void pointAttribute(Attribute attribute, int components, std::size_t offset) {
    glVertexAttribPointer(attribute, components, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(offset));
    glEnableVertexAttribArray(attribute);
}

// Made once: a context that cannot compile them will not on the next frame either.
void makeLayer() {
    layer.made = true;
    layer.program = linkProgram();
    // Each quad's corners are gathered in the order of a strip (bottom left, bottom right, top
    // left, top right) and drawn as two triangles that share the same diagonal a strip has.
    std::array<GLushort, 6 * maxQuads> order{};
    for (int quad = 0; quad < maxQuads; ++quad) {
        const auto first = static_cast<GLushort>(4 * quad);
        const GLushort corners[6] = {0, 1, 2, 2, 1, 3};
        for (int i = 0; i < 6; ++i) order[static_cast<std::size_t>(6 * quad + i)] = static_cast<GLushort>(first + corners[i]);
    }
    glGenBuffers(1, &layer.indices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, layer.indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof order, order.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &layer.vertices);
    glBindBuffer(GL_ARRAY_BUFFER, layer.vertices);
    glBufferData(GL_ARRAY_BUFFER, sizeof layer.gathered, nullptr, GL_DYNAMIC_DRAW);
    pointAttribute(positionAttribute, 2, offsetof(Vertex, x));
    pointAttribute(texcoordAttribute, 3, offsetof(Vertex, s));
    pointAttribute(colourAttribute, 4, offsetof(Vertex, colour));
    glActiveTexture(GL_TEXTURE0);
    glUseProgram(layer.program.name);
    layer.usable = layer.program.name && layer.vertices && layer.indices;
}

// The quads gathered: one upload, then a draw a run.
void drawGathered() {
    if (layer.quadCount == 0) return;
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(sizeof(Vertex)) * 4 * layer.quadCount, layer.gathered.data());
    for (int i = 0; i < layer.runCount; ++i) {
        const Run& run = layer.runs[static_cast<std::size_t>(i)];
        if (run.texture != 0 && run.texture != layer.bound) {
            glBindTexture(GL_TEXTURE_2D, run.texture);
            layer.bound = run.texture;
        }
        const std::uintptr_t offset = sizeof(GLushort) * 6 * static_cast<std::uintptr_t>(run.firstQuad);
        glDrawElements(GL_TRIANGLES, 6 * run.quads, GL_UNSIGNED_SHORT, reinterpret_cast<const void*>(offset));
    }
    layer.quadCount = 0;
    layer.runCount = 0;
}

}  // namespace

void beginQuads(int units) {
    if (!layer.made) makeLayer();
    if (!layer.usable) return;
    layer.quadCount = 0;
    layer.runCount = 0;
    layer.texturing = true;
    // Textures are bound outside the layer as they are loaded, between frames.
    layer.bound = 0;
    if (units == layer.projectedUnits) return;
    // Unit 0 to -1 and `units` to 1 across, y flipped.
    layer.projectedUnits = units;
    const float scale = 2.0f / static_cast<float>(units);
    glUniform4f(layer.program.projection, scale, -scale, -1.0f, 1.0f);
}

void setQuadColour(float red, float green, float blue, float alpha) {
    const float components[4] = {red, green, blue, alpha};
    for (int i = 0; i < 4; ++i) layer.colour[i] = std::clamp(components[i], 0.0f, 1.0f);
}

void setQuadTextured(bool textured) { layer.texturing = textured; }

void setQuadTexture(unsigned texture) { layer.texture = texture; }

void endQuads() {
    if (layer.usable) drawGathered();
}

void issueQuad(float left, float top, float right, float bottom, float s0, float t0, float s1, float t1) {
    if (!layer.usable) return;
    if (layer.quadCount == maxQuads) drawGathered();
    Run* last = layer.runCount > 0 ? &layer.runs[static_cast<std::size_t>(layer.runCount - 1)] : nullptr;
    // A plain quad draws the same with any texture bound; a textured one joins a plain run.
    if (layer.texturing && last && last->texture == 0) last->texture = layer.texture;
    if (!last || (layer.texturing && last->texture != layer.texture)) {
        last = &layer.runs[static_cast<std::size_t>(layer.runCount++)];
        *last = {layer.texturing ? layer.texture : 0, layer.quadCount, 0};
    }
    last->quads += 1;
    const float shown = layer.texturing ? 1.0f : 0.0f;
    const float corners[4][4] = {{left, bottom, s0, t1}, {right, bottom, s1, t1}, {left, top, s0, t0}, {right, top, s1, t0}};
    Vertex* vertex = &layer.gathered[static_cast<std::size_t>(4 * layer.quadCount)];
    for (const auto& corner : corners) {
        *vertex = {corner[0], corner[1], corner[2], corner[3], shown, {layer.colour[0], layer.colour[1], layer.colour[2], layer.colour[3]}};
        ++vertex;
    }
    layer.quadCount += 1;
}
