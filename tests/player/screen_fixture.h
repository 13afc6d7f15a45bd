#pragma once
// A PlayerScreen built from the fixture assets over a recording engine, with message boxes
// collected instead of shown: without a window (its logic alone, no OpenGL), or on a hidden
// 400 × 400 OpenGL window.
#include "player/player_screen.h"

#include "support/message_log.h"
#include "support/gl_test_context.h"
#include "support/recording_engine.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using Calls = std::vector<std::string>;
using Rgb = std::array<int, 3>;

// The fixture images' colours (fixtures/make_fixtures.cpp).
namespace fixture {
constexpr Rgb background{8, 12, 30};
constexpr Rgb close{200, 40, 40};
constexpr Rgb minimise{40, 200, 40};
constexpr Rgb play{40, 40, 200};
constexpr Rgb pause{200, 200, 40};
constexpr Rgb previous{200, 40, 200};
constexpr Rgb next{40, 200, 200};
constexpr Rgb leftHalf{255, 0, 0};
constexpr Rgb rightHalf{0, 255, 0};
constexpr Rgb logo{255, 255, 255};
constexpr Rgb title(int track) { return {20 + 30 * track, 100, 250 - 30 * track}; }
// Module i is 32 + i bytes long.
constexpr int moduleSize(int track) { return 32 + track; }
}  // namespace fixture

class PlayerTest : public ::testing::Test {
protected:
    // Builds the screen; the engine's answers set before this call apply to its construction.
    PlayerScreen& build() {
        screen = std::make_unique<PlayerScreen>(window(), std::make_unique<RecordingEngine>(engine));
        return *screen;
    }
    // Builds the screen and forgets what its construction called.
    PlayerScreen& buildAndForget() {
        build();
        engine.calls.clear();
        return *screen;
    }
    virtual GlWindow* window() { return nullptr; }

    bool indicator() const { return screen->playing(); }
    const std::string& lastCall() const { return engine.calls.back(); }

    MessageLog log;
    RecordingEngine::Shared engine;
    std::unique_ptr<PlayerScreen> screen;
};

class ScreenTest : public PlayerTest {
protected:
    void SetUp() override { ASSERT_TRUE(gl.ok()) << "no OpenGL context"; }
    // The screen goes first, while the context is current.
    void TearDown() override { screen.reset(); }
    GlWindow* window() override { return &gl.window(); }

    GlTestContext gl;
};

// Each channel within `tolerance` of the expected one.
inline ::testing::AssertionResult nearColour(const std::array<std::uint8_t, 4>& actual, const Rgb& expected,
                                             int tolerance = 2) {
    for (int c = 0; c < 3; ++c)
        if (std::abs(actual[c] - expected[c]) > tolerance)
            return ::testing::AssertionFailure() << "got (" << int(actual[0]) << ", " << int(actual[1]) << ", "
                                                 << int(actual[2]) << "), expected (" << expected[0] << ", "
                                                 << expected[1] << ", " << expected[2] << ")";
    return ::testing::AssertionSuccess();
}

// `colour` drawn with `alpha` over `under`, as the blending of the frame does it.
inline Rgb over(const Rgb& colour, double alpha, const Rgb& under) {
    Rgb out{};
    for (int c = 0; c < 3; ++c) out[c] = static_cast<int>(colour[c] * alpha + under[c] * (1.0 - alpha) + 0.5);
    return out;
}
