#include "gfx/quad_layer.h"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

// The page's picture (gfx/web/picture.js, Module.picture) draws: here a frame's quads are
// gathered into one array of vertices, each with its place in units, its texture coordinates,
// how much of the texel it shows (1 textured, 0 plain) and its colour, and go to the picture in
// one piece when the frame's quads end, with the runs of quads that share a texture (a plain
// quad goes with any), each one draw there. Nothing here touches WebGL: the picture does, off
// the main thread where the browser can.

namespace {

struct Vertex {
    float x, y;
    float s, t, textured;
    float colour[4];
};
static_assert(sizeof(Vertex) == 9 * sizeof(float), "the picture reads nine floats a vertex");

// A frame draws a few dozen quads; more than this between two draws go over in more than one piece.
constexpr int maxQuads = 128;

// Quads in a row drawn with one texture (0 while every quad of the run is plain): the texture,
// the run's first quad and how many, as the picture reads them.
struct Run {
    std::int32_t texture = 0;
    std::int32_t firstQuad = 0;
    std::int32_t quads = 0;
};

struct Layer {
    // The frame begun and not yet handed over: its drawing buffer's size.
    bool begun = false;
    int width = 0;
    int height = 0;
    int units = 0;
    // What the quads issued next are drawn with.
    bool texturing = true;
    unsigned texture = 0;
    float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // The quads gathered since the last hand-over, and their runs.
    std::array<Vertex, 4 * maxQuads> gathered{};
    std::array<Run, maxQuads> runs{};
    int quadCount = 0;
    int runCount = 0;
};
Layer layer;
unsigned lastTexture = 0;

// The quads gathered, the first piece of a frame with the frame's start.
void handOver() {
    if (layer.quadCount == 0 && !layer.begun) return;
    EM_ASM({ Module["picture"].draw($0, $1, $2, HEAPF32.subarray($3 >> 2, ($3 >> 2) + $4), HEAP32.subarray($5 >> 2, ($5 >> 2) + $6)); },
           layer.begun ? layer.width : 0, layer.begun ? layer.height : 0, layer.units, layer.gathered.data(),
           9 * 4 * layer.quadCount, layer.runs.data(), 3 * layer.runCount);
    layer.begun = false;
    layer.quadCount = 0;
    layer.runCount = 0;
}

}  // namespace

unsigned makeTexture() { return ++lastTexture; }

void fillTexture(unsigned texture, const std::uint8_t* pixels, int width, int height) {
    if (texture == 0 || width <= 0 || height <= 0) return;
    const auto bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    EM_ASM({ Module["picture"].texture($0, $1, $2, $3 ? HEAPU8.subarray($3, $3 + $4) : new Uint8Array($4)); }, texture, width,
           height, pixels, bytes);
}

void fillTextureFromPng(unsigned texture, const std::uint8_t* png, std::size_t bytes) {
    if (texture != 0 && png) EM_ASM({ Module["picture"].png($0, HEAPU8.subarray($1, $1 + $2)); }, texture, png, bytes);
}

void dropTexture(unsigned texture) {
    if (texture != 0) EM_ASM({ Module["picture"].drop($0); }, texture);
}

void beginFrame(int width, int height) {
    layer.begun = true;
    layer.width = width;
    layer.height = height;
}

void beginQuads(int units) {
    layer.units = units;
    layer.quadCount = 0;
    layer.runCount = 0;
    layer.texturing = true;
}

void setQuadColour(float red, float green, float blue, float alpha) {
    const float components[4] = {red, green, blue, alpha};
    for (int i = 0; i < 4; ++i) layer.colour[i] = std::clamp(components[i], 0.0f, 1.0f);
}

void setQuadTextured(bool textured) { layer.texturing = textured; }

void setQuadTexture(unsigned texture) { layer.texture = texture; }

void endQuads() { handOver(); }

void issueQuad(float left, float top, float right, float bottom, float s0, float t0, float s1, float t1) {
    if (layer.quadCount == maxQuads) handOver();
    Run* last = layer.runCount > 0 ? &layer.runs[static_cast<std::size_t>(layer.runCount - 1)] : nullptr;
    const auto texture = static_cast<std::int32_t>(layer.texture);
    // A plain quad draws the same with any texture bound; a textured one joins a plain run.
    if (layer.texturing && last && last->texture == 0) last->texture = texture;
    if (!last || (layer.texturing && last->texture != texture)) {
        last = &layer.runs[static_cast<std::size_t>(layer.runCount++)];
        *last = {layer.texturing ? texture : 0, layer.quadCount, 0};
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
