/*
 * Checks the ways the current track changes: by selection, by stepping round the eight tracks, and
 * by a frame that finds the track stopped. Tests start from a built screen, mostly with its
 * construction calls forgotten, and compare the engine calls, the current index and the play/pause
 * indicator. The number in a call rises with each successful load, which shows which music it is
 * for.
 */
#include "screen_fixture.h"

#include <algorithm>
#include <functional>

namespace {

using PlaylistTest = PlayerTest;

// Each module has its own size, so the size names the track: track 3 gives "load 35".
std::string loadCall(int track) { return "load " + std::to_string(fixture::moduleSize(track)); }

TEST(WrapTrackIndex, BringsSteppedIndicesBackIntoThePlaylist) {
    const struct {
        int index, wrapped;
    } cases[] = {{-1, 7}, {0, 0}, {3, 3}, {7, 7}, {8, 0}};
    for (const auto& c : cases) EXPECT_EQ(wrapTrackIndex(c.index), c.wrapped) << c.index;
}

TEST_F(PlaylistTest, NextAndPreviousWrapBothWays) {
    PlayerScreen& s = buildAndForget();
    s.selectTrack(7);
    s.nextTrack();
    EXPECT_EQ(s.currentTrack(), 0);
    // Checks the module handed to the engine too, as the index alone could change without a load.
    EXPECT_EQ(engine.loadedFrom.back(), s.tracks().module(0).data());
    s.previousTrack();
    EXPECT_EQ(s.currentTrack(), 7);
    EXPECT_EQ(engine.loadedFrom.back(), s.tracks().module(7).data());
    s.previousTrack();
    EXPECT_EQ(s.currentTrack(), 6);
    EXPECT_EQ(engine.loadedFrom.back(), s.tracks().module(6).data());
}

TEST_F(PlaylistTest, SelectingTheCurrentTrackStartsItAgain) {
    PlayerScreen& s = buildAndForget();
    s.selectTrack(3);
    engine.calls.clear();
    s.selectTrack(3);
    // Music 1 came from construction and 2 from the first selection. The old music is freed after
    // the stop and before the load, and the new one is given the volume again.
    EXPECT_EQ(engine.calls, (Calls{"stop", "free-music 2", loadCall(3), "start", "volume 3 0.5", "play 3"}));
    EXPECT_EQ(s.currentTrack(), 3);
}

TEST_F(PlaylistTest, EveryTrackChangeWhilePausedStartsPlaying) {
    PlayerScreen& s = buildAndForget();
    // The cases build on each other: 0 to 5, on to 6, back to 5. Each ends playing, so
    // togglePause() pauses every time.
    const struct {
        const char* name;
        std::function<void()> change;
        int track;
    } cases[] = {
        {"key 6", [&] { s.selectTrack(5); }, 5},
        {"next", [&] { s.nextTrack(); }, 6},
        {"previous", [&] { s.previousTrack(); }, 5},
    };
    for (const auto& c : cases) {
        s.togglePause();
        ASSERT_FALSE(indicator()) << c.name;
        c.change();
        EXPECT_TRUE(indicator()) << c.name;
        EXPECT_EQ(s.currentTrack(), c.track) << c.name;
        EXPECT_EQ(lastCall().substr(0, 4), "play") << c.name;
    }
}

TEST_F(PlaylistTest, AnIndexOutsideThePlaylistIsIgnored) {
    PlayerScreen& s = buildAndForget();
    // Unlike a step past the end, a selection does not wrap: 8 is not taken as 0.
    s.selectTrack(8);
    s.selectTrack(-1);
    EXPECT_EQ(s.currentTrack(), 0);
    EXPECT_TRUE(engine.calls.empty());
}

TEST_F(PlaylistTest, TheEndOfTrackSevenStartsTrackZeroAtTheNextFrame) {
    PlayerScreen& s = buildAndForget();
    s.selectTrack(7);
    engine.stateResult = ChannelState::Stopped;
    engine.calls.clear();
    s.runFrame();
    EXPECT_EQ(s.currentTrack(), 0);
    EXPECT_EQ(engine.loadedFrom.back(), s.tracks().module(0).data());
    EXPECT_TRUE(indicator());

    // Still reporting Stopped would make the next frame advance again.
    engine.stateResult = ChannelState::Playing;
    s.runFrame();
    EXPECT_EQ(s.currentTrack(), 0);
    EXPECT_EQ(std::count(engine.calls.begin(), engine.calls.end(), loadCall(0)), 1);
}

TEST_F(PlaylistTest, APausedTrackNeverAdvances) {
    PlayerScreen& s = buildAndForget();
    s.togglePause();
    engine.stateResult = ChannelState::Paused;
    for (int frame = 0; frame < 5; ++frame) s.runFrame();
    EXPECT_EQ(s.currentTrack(), 0);
    EXPECT_FALSE(indicator());
    EXPECT_TRUE(std::none_of(engine.calls.begin(), engine.calls.end(),
                             [](const std::string& call) { return call.starts_with("load"); }));
}

TEST_F(PlaylistTest, WithoutAModuleEveryFrameAdvances) {
    engine.loadFails = true;
    PlayerScreen& s = build();
    // Nine frames go past the wrap: frame 8 gives track 0 and frame 9 track 1.
    for (int frame = 1; frame <= 9; ++frame) {
        s.runFrame();
        EXPECT_EQ(s.currentTrack(), frame % 8);
        EXPECT_EQ(lastCall(), loadCall(frame % 8));
    }
    // One box from construction and one from each of the nine frames.
    EXPECT_EQ(log.messages().size(), 10u);
    EXPECT_TRUE(std::all_of(log.messages().begin(), log.messages().end(), [](const ShownMessage& m) {
        return m == ShownMessage{"Could not load track to BASS", "Player failed"};
    }));
}

// The old track plays on; the new one is current and the button says playing, as after any
// change of track.
TEST_F(PlaylistTest, AnOutputThatWillNotStopIsShownAndTheOldTrackPlaysOn) {
    PlayerScreen& s = buildAndForget();
    s.togglePause();
    engine.stopResult = false;
    s.nextTrack();
    // Nothing follows the failed stop, neither free-music nor load, so the old music stays in
    // place.
    EXPECT_EQ(engine.calls, (Calls{"pause 1", "stop"}));
    EXPECT_EQ(log.messages(), (std::vector<ShownMessage>{{"Could not stop BASS", "Player failed"}}));
    EXPECT_EQ(s.currentTrack(), 1);
    EXPECT_TRUE(indicator());
}

}  // namespace
