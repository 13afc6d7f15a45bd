// Time to draw one frame of the player screen and to finish it on the GPU (llvmpipe on our
// machines), with the picture halves at full level and a moving progress fill: the frame loop's
// own cost on top of its 20 ms pause. Runs on SDL's offscreen video driver unless
// SDL_VIDEODRIVER says otherwise.
#include "player/player_screen.h"

#include "support/gl_test_context.h"
#include "support/recording_engine.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

void renderFrame(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    GlTestContext gl;
    if (!gl.ok()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    RecordingEngine::Shared engine;
    engine.levelResult = 0x40004000u;
    engine.lengthResult = 1'000'000;
    PlayerScreen screen(&gl.window(), std::make_unique<RecordingEngine>(engine));
    screen.hitTest(105, 25);
    for (auto _ : state) {
        engine.positionResult = (engine.positionResult + 4410) % engine.lengthResult;
        screen.renderFrame();
        glFinish();
        engine.calls.clear();
    }
}
BENCHMARK(renderFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
