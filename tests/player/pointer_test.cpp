/*
 * Checks how pointer positions in window pixels turn into actions. hitTest() reports whether a
 * point is on a control, marks the hovered button and, during a drag, sets the volume;
 * handleClick() runs a button, seeks, or sets the volume and starts a drag that releasePointer()
 * ends. The effects are read from the screen's state and from the recorded engine calls.
 */
#include "screen_fixture.h"

#include <algorithm>
#include <cstdlib>

namespace {

using PointerTest = PlayerTest;

TEST_F(PointerTest, HitTestMarksOnlyPointsStrictlyInsideAControl) {
    PlayerScreen& s = buildAndForget();
    constexpr int none = -1;
    // A control with no hovered button is the volume or seek zone, which carry no hover mark.
    const struct {
        int x, y;
        bool control;
        int hovered;
    } cases[] = {
        // Button borders belong to no button.
        {360, 20, false, none}, {390, 20, false, none}, {370, 10, false, none}, {370, 40, false, none},
        {361, 11, true, closeButton}, {389, 39, true, closeButton}, {345, 25, true, minimizeButton},
        {25, 25, true, playPauseButton}, {65, 25, true, previousButton}, {105, 25, true, nextButton},
        {45, 25, false, none}, {120, 25, false, none},
        // Volume zone x 161..239, y 16..34; seek zone x 11..389, y 41..59; both bounds included.
        {160, 25, false, none}, {161, 16, true, none}, {239, 34, true, none}, {240, 25, false, none},
        {200, 15, false, none}, {200, 35, false, none},
        {10, 50, false, none}, {11, 41, true, none}, {389, 59, true, none}, {390, 50, false, none},
        {200, 60, false, none}, {200, 40, false, none},
        {200, 200, false, none}, {-100000, -100000, false, none}, {100000, 25, false, none},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(s.hitTest(c.x, c.y), c.control) << c.x << ", " << c.y;
        // All five marks are checked, so one left over from the case before is caught.
        for (int i = 0; i < 5; ++i) EXPECT_EQ(s.pointerControls().buttons()[i].hovered, i == c.hovered) << c.x << ", " << c.y << " button " << i;
    }
    EXPECT_EQ(s.volume(), 0.5f);
    EXPECT_TRUE(engine.calls.empty());
}

TEST_F(PointerTest, PressInTheVolumeZoneSetsTheVolumeAndStartsADrag) {
    PlayerScreen& s = buildAndForget();
    // The volume is (x - 160) / 80: 161 gives 1 / 80 = 0.0125 and 168 gives 8 / 80 = 0.1.
    const struct {
        int x;
        float volume;
    } cases[] = {{161, 0.0125f}, {239, 0.9875f}, {200, 0.5f}, {168, 0.1f}};
    for (const auto& c : cases) {
        // Ends the drag of the previous case, so each press has to start its own.
        s.releasePointer();
        s.handleClick(c.x, 25);
        EXPECT_EQ(s.volume(), c.volume) << c.x;
        EXPECT_TRUE(s.pointerControls().volumeDragging());
    }
    EXPECT_EQ(lastCall(), "volume 1 0.1");
}

TEST_F(PointerTest, ADragFollowsXAnywhereUntilRelease) {
    PlayerScreen& s = buildAndForget();
    s.handleClick(200, 25);
    // Only x counts, and the result is held to 0..1: x 100 would give -0.75 and becomes 0, x 500
    // would give 4.25 and becomes 1.
    const struct {
        int x, y;
        float volume;
    } drag[] = {{100, 300, 0.0f}, {160, 25, 0.0f}, {500, -40, 1.0f}, {240, 390, 1.0f}, {180, 399, 0.25f}};
    for (const auto& d : drag) {
        s.hitTest(d.x, d.y);
        EXPECT_EQ(s.volume(), d.volume) << d.x << ", " << d.y;
    }
    s.releasePointer();
    EXPECT_FALSE(s.pointerControls().volumeDragging());
    // Still dragging, x 220 would set 0.75.
    s.hitTest(220, 25);
    EXPECT_EQ(s.volume(), 0.25f);
}

TEST_F(PointerTest, PressOnTheSeekBarSeeksAndResumes) {
    engine.lengthResult = 1'000'000;
    PlayerScreen& s = buildAndForget();
    // The target is length * (x - 10) / 380, rounded down: x 11 gives 2631.57 and so 2631, x 389
    // gives 997368.4 and so 997368.
    const struct {
        int x;
        const char* seek;
    } cases[] = {{11, "seek 1 2631"}, {389, "seek 1 997368"}, {200, "seek 1 500000"}};
    for (const auto& c : cases) {
        engine.calls.clear();
        s.handleClick(c.x, 50);
        // The length is asked for at each press, and the seek comes before play, so sound resumes
        // at the new place.
        EXPECT_EQ(engine.calls, (Calls{"length 1", c.seek, "play 1"})) << c.x;
        EXPECT_FALSE(s.pointerControls().volumeDragging());
    }
}

TEST_F(PointerTest, SeekWhilePausedResumesAndShowsPause) {
    engine.lengthResult = 1000;
    PlayerScreen& s = buildAndForget();
    s.togglePause();
    ASSERT_FALSE(indicator());
    s.handleClick(200, 50);
    EXPECT_TRUE(indicator());
    EXPECT_EQ(engine.calls, (Calls{"pause 1", "length 1", "seek 1 500", "play 1"}));
}

TEST_F(PointerTest, SeekWithoutAModuleOnlySetsTheIndicator) {
    engine.loadFails = true;
    PlayerScreen& s = buildAndForget();
    s.togglePause();
    s.handleClick(200, 50);
    EXPECT_TRUE(indicator());
    // With no music loaded, neither the pause nor the seek reaches the engine; only the indicator
    // changes.
    EXPECT_TRUE(engine.calls.empty());
}

TEST_F(PointerTest, PlayPausePressedTwicePausesThenResumes) {
    PlayerScreen& s = buildAndForget();
    s.handleClick(25, 25);
    EXPECT_FALSE(indicator());
    EXPECT_EQ(engine.calls, (Calls{"pause 1"}));
    s.handleClick(25, 25);
    EXPECT_TRUE(indicator());
    // Resuming plays the same music 1, with no new load.
    EXPECT_EQ(engine.calls, (Calls{"pause 1", "play 1"}));
}

TEST_F(PointerTest, AClickRunsTheActionAndClearsTheHoverMark) {
    PlayerScreen& s = buildAndForget();
    // The tracks follow from one another: previous wraps 0 to 7, next returns to 0, minimise
    // leaves it.
    const struct {
        int x, button, track;
    } cases[] = {{65, previousButton, 7}, {105, nextButton, 0}, {345, minimizeButton, 0}};
    for (const auto& c : cases) {
        s.handleClick(c.x, 25);
        EXPECT_EQ(s.currentTrack(), c.track) << c.x;
        EXPECT_TRUE(std::none_of(s.pointerControls().buttons().begin(), s.pointerControls().buttons().end(), [](const Button& b) { return b.hovered; }))
            << c.x;
        // The mark is gone although the pointer hasn't moved; the next hit test at the same point
        // sets it again.
        EXPECT_TRUE(s.hitTest(c.x, 25));
        EXPECT_TRUE(s.pointerControls().buttons()[c.button].hovered) << c.x;
    }
}

TEST_F(PointerTest, ThePressElsewhereChangesNothing) {
    PlayerScreen& s = buildAndForget();
    s.handleClick(200, 200);
    // x 360 is the close button's left border; counted as inside, it would end the process here.
    s.handleClick(360, 25);
    EXPECT_TRUE(engine.calls.empty());
    EXPECT_FALSE(s.pointerControls().volumeDragging());
    EXPECT_EQ(s.currentTrack(), 0);
    EXPECT_TRUE(indicator());
}

TEST_F(PointerTest, CloseEndsTheProcessWithExitCodeZero) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    PlayerScreen& s = buildAndForget();
    // Exit code 3 is reached only if the click returns, so code 0 has to come from the close
    // button.
    EXPECT_EXIT(
        {
            s.handleClick(375, 25);
            std::exit(3);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
