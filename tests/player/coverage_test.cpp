// Drawing each image over its opaque bounds only gives the same frame, pixel for pixel, as
// drawing every image whole; with the product's own artwork, whose edges are soft, at scale 1
// with the 1× images, at 2 with the 2× ones, and at scales in between and above, where linear
// filtering reaches past the opaque texels.
#include "player/layout.h"
#include "player/player_screen.h"
#include "support/gl_test_context.h"
#include "support/recording_engine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// Where two frames first differ, and in how many pixels; empty when they do not.
::testing::AssertionResult samePixels(const std::vector<std::uint8_t>& whole, const std::vector<std::uint8_t>& part,
                                      int width) {
    if (whole.size() != part.size()) return ::testing::AssertionFailure() << "sizes differ";
    std::size_t differing = 0;
    std::size_t first = whole.size();
    for (std::size_t i = 0; i < whole.size(); i += 4)
        for (std::size_t c = 0; c < 3; ++c)
            if (whole[i + c] != part[i + c]) {
                if (differing++ == 0) first = i / 4;
                break;
            }
    if (differing == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << differing << " pixels differ, the first at ("
                                         << first % static_cast<std::size_t>(width) << ", "
                                         << first / static_cast<std::size_t>(width) << ")";
}

// The drawable's side in physical pixels: 400 units at scales 1, 2, 1.5 and 2.5.
class Coverage : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        ASSERT_TRUE(gl.ok()) << "no OpenGL context";
        engine.lengthResult = 1'000'000;
        engine.positionResult = 377'777;
        screen = std::make_unique<PlayerScreen>(&gl.window(), std::make_unique<RecordingEngine>(engine));
        screen->setViewport(GetParam(), GetParam());
    }
    void TearDown() override { screen.reset(); }

    std::vector<std::uint8_t> drawn(::Coverage coverage) {
        screen->frameRenderer()->draw(screen->frameView(), coverage);
        return gl.pixels();
    }

    GlTestContext gl{GetParam(), GetParam()};
    RecordingEngine::Shared engine;
    std::unique_ptr<PlayerScreen> screen;
};

TEST_P(Coverage, OpaqueBoundsDrawTheSameFrameAsWholeImages) {
    const FrameRenderer& renderer = *screen->frameRenderer();
    const int side = GetParam();
    EXPECT_EQ(renderer.doubleSize(), side > 400);
    // The halves and the logo are mostly transparent, or there would be nothing to compare.
    for (std::size_t image : {layout::leftHalfImage, layout::rightHalfImage, layout::logoImage}) {
        const Texture& texture = renderer.texture(image);
        EXPECT_EQ(texture.width(), side > 400 ? 800 : 400);
        const PixelBounds& b = texture.opaque();
        EXPECT_LT((b.right - b.left) * (b.bottom - b.top), texture.width() * texture.height() / 2) << "image " << image;
    }

    const struct {
        const char* what;
        std::uint16_t left, right;
        bool hoverNext, paused;
        int track;
    } states[] = {
        {"silent", 0, 0, false, false, 0},
        {"half", 7500, 7500, false, false, 3},
        {"full", 15000, 15000, false, false, 7},
        {"uneven, next hovered", 15000, 7500, true, false, 1},
        {"paused", 0, 7500, false, true, 5},
    };
    for (const auto& s : states) {
        engine.levelResult = (std::uint32_t{s.right} << 16) | s.left;
        screen->selectTrack(s.track);
        screen->hitTest(s.hoverNext ? 105 : 200, 250);
        if (s.paused) screen->togglePause();
        EXPECT_TRUE(samePixels(drawn(::Coverage::wholeImages), drawn(::Coverage::opaqueBounds), side)) << s.what;
        if (s.paused) screen->togglePause();
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, Coverage, ::testing::Values(400, 800, 600, 1000),
                         [](const auto& param) { return "side" + std::to_string(param.param); });

}  // namespace
