/*
 * Runs the player screen for one frame over a recording engine and returns the pixels captured at
 * the swap.
 */
#include "first_frame.h"

#include "player/player_screen.h"
#include "support/gl_test_context.h"
#include "support/recording_engine.h"

#include <memory>

std::vector<std::uint8_t> drawFirstFrame(int pixels) {
    GlTestContext gl(pixels, pixels);
    if (!gl.ok()) return {};
    RecordingEngine::Shared engine;
    // 150 seconds at 4 bytes a frame.
    engine.lengthResult = 150 * 44100 * 4;
    gl.captureFrames();
    PlayerScreen screen(&gl.window(), std::make_unique<RecordingEngine>(engine));
    screen.setViewport(pixels, pixels);
    screen.runFrame();
    return gl.lastFrame();
}
