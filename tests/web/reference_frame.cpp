// The frame the web page must show before its first gesture, drawn natively from the same art:
// the player's first frame with the music standing at the start of track 1 (no level, nothing
// played yet). Writes 400 × 400 RGBA, rows top first, to the file named by the argument.
#include "player/player_screen.h"
#include "support/gl_test_context.h"
#include "support/recording_engine.h"

#include <cstdio>
#include <fstream>
#include <memory>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT.rgba\n", argv[0]);
        return 2;
    }
    GlTestContext gl;
    if (!gl.ok()) {
        std::fprintf(stderr, "reference_frame: no OpenGL context\n");
        return 1;
    }
    RecordingEngine::Shared engine;
    engine.lengthResult = 150 * 44100 * 4;
    gl.captureFrames();
    PlayerScreen screen(&gl.window(), std::make_unique<RecordingEngine>(engine));
    screen.runFrame();
    const auto& frame = gl.lastFrame();
    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char*>(frame.data()), static_cast<std::streamsize>(frame.size()));
    return out && frame.size() == 400u * 400u * 4u ? 0 : 1;
}
