// Time to decode a 400 x 400 RGBA picture, to upload it into a texture, and both together from
// the embedded resource, the way the player fills its textures at start-up. Runs on SDL's
// offscreen video driver unless SDL_VIDEODRIVER says otherwise.
#include "gfx/png_decoder.h"
#include "gfx/texture.h"
#include "png_writer.h"
#include "support/gl_test_context.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

namespace {

ByteBuffer pictureFile(bool noise) {
    PngSpec spec;
    spec.width = 400;
    spec.height = 400;
    spec.samples = noise ? noiseBytes(400 * 400 * 4, 1) : testPattern(400, 400, 4);
    const Bytes file = encodePng(spec);
    ByteBuffer buffer;
    buffer.resize(file.size());
    std::memcpy(buffer.data(), file.data(), file.size());
    return buffer;
}

void decodePicture(benchmark::State& state) {
    const ByteBuffer file = pictureFile(state.range(0) != 0);
    for (auto _ : state) {
        RgbaImage image;
        PngMemoryReader reader;
        if (!reader.decodePng(file, image)) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(image.pixels.data());
    }
    state.counters["file_bytes"] = static_cast<double>(file.size());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 400 * 400 * 4);
}
BENCHMARK(decodePicture)->ArgName("noise")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The GL work only: one context for every run of the loop.
template <typename Step>
void withGl(benchmark::State& state, Step step) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    GlTestContext gl;
    if (!gl.ok()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    Texture texture;
    for (auto _ : state) {
        step(texture);
        glFinish();
    }
}

void uploadPicture(benchmark::State& state) {
    const Bytes pixels = testPattern(400, 400, 4);
    withGl(state, [&](Texture& texture) { texture.uploadTexture(pixels.data(), 400, 400); });
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 400 * 400 * 4);
}
BENCHMARK(uploadPicture)->Unit(benchmark::kMicrosecond);

// Embedded resource 132 of tests/gfx/fixtures/textures.list: copy, decode, upload.
void loadPictureTexture(benchmark::State& state) {
    withGl(state, [&](Texture& texture) {
        if (!loadImageTexture(132, texture)) state.SkipWithError("image 132 is not embedded");
    });
}
BENCHMARK(loadPictureTexture)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
