/*
 * Draws frames into a captured picture and compares single pixels with the colours that the
 * images, blending and bar geometry should give. Engine results such as level, length and position
 * are set first, then a frame is drawn and read through at(). Sample points are chosen where few
 * layers overlap; where they do overlap, over() works out the blend from the bottom layer up. The
 * last test counts swaps instead, because a frame with nothing new must not be drawn.
 */
#include "screen_fixture.h"

#include "platform/window.h"

#include <functional>
#include <limits>

namespace {

// Points where only the background, a picture half or the bars are drawn.
constexpr int leftX = 50, rightX = 350, halfY = 150;
// Track here means the bare part of the volume and seek bars, not a piece of music.
constexpr Rgb trackColour{51, 51, 64};
constexpr Rgb fillColour{178, 178, 178};
constexpr Rgb knobColour{255, 255, 255};

class RenderTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // Capturing has to be on before the first frame, as at() reads only captured pictures.
        gl.captureFrames();
    }
    // Draws one frame of the built screen; at() reads the picture it swapped.
    void frame() { screen->renderFrame(); }
    std::array<std::uint8_t, 4> at(int x, int y) const { return gl.framePixel(x, y); }
};

TEST_F(RenderTest, EmptyPartsShowTheBackground) {
    build();
    frame();
    // The points lie between buttons and seek bar, below the picture halves, in the corner, and
    // right of the seek bar's end.
    for (auto [x, y] : {std::pair{300, 45}, {200, 398}, {5, 5}, {395, 52}})
        EXPECT_TRUE(nearColour(at(x, y), fixture::background, 0)) << x << ", " << y;
}

TEST_F(RenderTest, PictureHalvesPulseWithTheirOwnChannel) {
    build();
    // Alpha is 0.3 + 0.7 * level / 15000, at most 1: level 7500 gives 0.65. The two sides differ
    // in every case, so swapped channels would show.
    const struct {
        std::uint16_t left, right;
        double leftAlpha, rightAlpha;
    } cases[] = {{0, 7500, 0.3, 0.65}, {15000, 65535, 1.0, 1.0}, {7500, 0, 0.65, 0.3}, {65535, 15000, 1.0, 1.0}};
    for (const auto& c : cases) {
        // One value carries both channels, the right in the upper 16 bits and the left in the
        // lower.
        engine.levelResult = (std::uint32_t{c.right} << 16) | c.left;
        frame();
        EXPECT_TRUE(nearColour(at(leftX, halfY), over(fixture::leftHalf, c.leftAlpha, fixture::background)))
            << "left level " << c.left;
        EXPECT_TRUE(nearColour(at(rightX, halfY), over(fixture::rightHalf, c.rightAlpha, fixture::background)))
            << "right level " << c.right;
    }
}

TEST_F(RenderTest, PictureHalvesSitFourPixelsHigh) {
    // Both channels at full level make the halves opaque, so the rows can be compared with the
    // plain image colours.
    engine.levelResult = 0xFFFFFFFFu;
    build();
    frame();
    // Image rows 0..59 are transparent: window rows up to 55 show none of the half, 56 on do.
    const struct {
        // Raised by four, the 400-row image ends at window row 395, so row 397 is bare again.
        int y;
        bool half;
    } rows[] = {{55, false}, {58, true}, {394, true}, {397, false}};
    for (const auto& r : rows) {
        EXPECT_TRUE(nearColour(at(leftX, r.y), r.half ? fixture::leftHalf : fixture::background)) << r.y;
        EXPECT_TRUE(nearColour(at(rightX, r.y), r.half ? fixture::rightHalf : fixture::background)) << r.y;
    }
}

TEST_F(RenderTest, LogoIsHalfTransparent) {
    build();
    frame();
    EXPECT_TRUE(nearColour(at(100, 300), over(fixture::leftHalf, 0.3, fixture::background)));
    // x 210 is just right of the middle, so the right half lies under the logo and is blended with
    // the background first.
    const Rgb underLogo = over(fixture::rightHalf, 0.3, fixture::background);
    EXPECT_TRUE(nearColour(at(210, 200), over(fixture::logo, 0.5, underLogo)));
}

TEST_F(RenderTest, AHoveredButtonGetsADarkBlueBackdrop) {
    PlayerScreen& s = build();
    s.hitTest(105, 25);
    frame();
    // Near the button's corner the backdrop shows through; 680's point at the centre shows the
    // image drawn over it.
    EXPECT_TRUE(nearColour(at(92, 12), {0, 0, 102}, 1));
    EXPECT_TRUE(nearColour(at(105, 25), fixture::next));
    // The same corner of the previous button, which isn't hovered, keeps the exact background.
    EXPECT_TRUE(nearColour(at(52, 12), fixture::background, 0));
    EXPECT_TRUE(nearColour(at(65, 25), fixture::previous));
}

TEST_F(RenderTest, EveryButtonShowsItsImage) {
    PlayerScreen& s = build();
    frame();
    // Playback is on after construction, so play/pause shows the pause image until togglePause().
    const struct {
        int x;
        Rgb colour;
    } buttons[] = {{375, fixture::close}, {345, fixture::minimise}, {25, fixture::pause}, {65, fixture::previous},
                   {105, fixture::next}};
    for (const auto& b : buttons) EXPECT_TRUE(nearColour(at(b.x, 25), b.colour)) << b.x;
    s.togglePause();
    frame();
    EXPECT_TRUE(nearColour(at(25, 25), fixture::play));
}

TEST_F(RenderTest, TheKnobFollowsTheVolume) {
    PlayerScreen& s = build();
    // The knob's left column is 160 + 80 * volume, rounded down: 0.99 gives 239.2 and so 239. It
    // is two columns wide.
    const struct {
        float volume;
        int left;
    } cases[] = {{0.0f, 160}, {0.5f, 200}, {1.0f, 240}, {0.1f, 168}, {0.99f, 239}};
    for (const auto& c : cases) {
        s.setVolume(c.volume);
        frame();
        for (int y : {16, 25, 34}) {
            EXPECT_TRUE(nearColour(at(c.left, y), knobColour)) << c.volume << " y " << y;
            EXPECT_TRUE(nearColour(at(c.left + 1, y), knobColour)) << c.volume << " y " << y;
        }
        // Row 18 is clear of the thin bar near row 25, so only the knob could colour the columns
        // beside it.
        EXPECT_TRUE(nearColour(at(c.left + 2, 18), fixture::background)) << c.volume;
        EXPECT_TRUE(nearColour(at(c.left - 1, 18), fixture::background)) << c.volume;
        EXPECT_TRUE(nearColour(at(c.left, 14), fixture::background)) << c.volume;
        EXPECT_TRUE(nearColour(at(c.left, 35), fixture::background)) << c.volume;
    }
    s.setVolume(0.5f);
    frame();
    EXPECT_TRUE(nearColour(at(170, 25), trackColour));
    EXPECT_TRUE(nearColour(at(170, 23), fixture::background));
}

TEST_F(RenderTest, TheFillShowsThePosition) {
    build();
    constexpr std::uint64_t allOnes = std::numeric_limits<std::uint64_t>::max();
    // The fill ends at 10 + 380 * position / length, rounded down: 1 of 3 gives 136.67 and so 136.
    // Length 0 gives no fill, and a position past the length stops at 390. With the largest 64-bit
    // values, 380 * position would not fit in 64 bits.
    const struct {
        std::uint64_t length, position;
        int end;  // first column after the fill; 10 for none
    } cases[] = {{0, 0, 10}, {0, 500, 10}, {1000, 0, 10}, {1000, 500, 200}, {1000, 999, 389},
                 {3, 1, 136}, {3, 2, 263}, {1000, 1000, 390}, {allOnes, allOnes, 390}, {1000, 2000, 390}};
    for (const auto& c : cases) {
        engine.lengthResult = c.length;
        engine.positionResult = c.position;
        frame();
        if (c.end > 10) {
            EXPECT_TRUE(nearColour(at(10, 52), fillColour)) << c.position << " of " << c.length;
            EXPECT_TRUE(nearColour(at(c.end - 1, 52), fillColour)) << c.position << " of " << c.length;
            EXPECT_TRUE(nearColour(at(c.end - 1, 50), fillColour)) << c.position << " of " << c.length;
            EXPECT_TRUE(nearColour(at(c.end - 1, 53), fillColour)) << c.position << " of " << c.length;
        }
        // A full fill ends at 390, where the bar ends too, so no bare column is left to check.
        if (c.end < 390) {
            EXPECT_TRUE(nearColour(at(c.end, 52), trackColour)) << c.position << " of " << c.length;
        }
        // Rows 49 and 54 bound the bar, which covers rows 50 to 53.
        EXPECT_TRUE(nearColour(at(200, 49), fixture::background)) << c.position << " of " << c.length;
        EXPECT_TRUE(nearColour(at(200, 54), fixture::background)) << c.position << " of " << c.length;
    }
}

TEST_F(RenderTest, WithoutAModuleTheHalvesAreFaintAndTheFillIsFull) {
    engine.loadFails = true;
    build();
    frame();
    EXPECT_TRUE(nearColour(at(leftX, halfY), over(fixture::leftHalf, 0.3, fixture::background)));
    EXPECT_TRUE(nearColour(at(rightX, halfY), over(fixture::rightHalf, 0.3, fixture::background)));
    // A missing module fills the whole bar, unlike a loaded one of length 0, which shows no fill.
    for (int x : {10, 200, 389}) EXPECT_TRUE(nearColour(at(x, 52), fillColour)) << x;
    EXPECT_TRUE(nearColour(at(390, 52), fixture::background));
    EXPECT_TRUE(nearColour(at(9, 52), fixture::background));
}

TEST_F(RenderTest, TheTitleIsTheCurrentTracks) {
    PlayerScreen& s = build();
    for (int track : {0, 3, 7}) {
        s.selectTrack(track);
        frame();
        for (auto [x, y] : {std::pair{5, 335}, {200, 360}, {395, 384}})
            EXPECT_TRUE(nearColour(at(x, y), fixture::title(track))) << track << " at " << x << ", " << y;
        // The title covers rows 335 to 384; just outside them the left half shows at its silent
        // alpha of 0.3.
        EXPECT_TRUE(nearColour(at(100, 386), over(fixture::leftHalf, 0.3, fixture::background))) << track;
        EXPECT_TRUE(nearColour(at(100, 334), over(fixture::leftHalf, 0.3, fixture::background))) << track;
    }
}

// A frame that shows something new is drawn and swapped once; one that would show exactly what
// the screen shows (paused, the pointer still) is neither, until the screen may have lost it.
TEST_F(RenderTest, EachNewFrameSwapsOnceAndAFrameWithNothingNewNotAtAll) {
    PlayerScreen& s = build();
    // Counts are compared as differences, so swaps made earlier don't matter.
    const auto before = platform::swapCount();
    s.runFrame();
    EXPECT_EQ(platform::swapCount(), before + 1);
    EXPECT_TRUE(nearColour(at(200, 360), fixture::title(0)));

    // Steps run in order on one screen and keep their changes, so each is measured against the
    // frame before it. Moving from (105, 25) to (106, 26) stays on the same button and changes no
    // pixel, while showAgain() forces a swap of an unchanged picture.
    const struct {
        const char* what;
        std::function<void()> change;
        int swaps;
    } steps[] = {
        {"nothing new", [] {}, 0},
        {"nothing new again", [] {}, 0},
        {"a level moves", [this] { engine.levelResult = 9000; }, 1},
        {"the fill moves", [this] { engine.lengthResult = 4'000'000; engine.positionResult = 1'000'000; }, 1},
        {"the pointer comes over a button", [&s] { s.hitTest(105, 25); }, 1},
        {"the pointer moves within it", [&s] { s.hitTest(106, 26); }, 0},
        {"exposed", [&s] { s.showAgain(); }, 1},
        {"another drawable size", [&s] { s.setViewport(400, 399); }, 1},
    };
    for (const auto& step : steps) {
        // Read before the change, so a swap made by the change itself would be counted as well.
        const auto swapped = platform::swapCount();
        step.change();
        s.runFrame();
        EXPECT_EQ(platform::swapCount() - swapped, static_cast<std::uint64_t>(step.swaps)) << step.what;
    }
}

}  // namespace
