/*
 * Checks which engine calls a track player makes, in which order, and what it reports to its
 * caller. The player runs on a recording engine that notes each call as a line of text and answers
 * with results the test has set. Most tests play a module, forget the calls so far, act, and
 * compare the whole list, so an extra call fails just as a missing one does. Module handles count
 * up from 1 with each load, which is how the expected lines tell an old module from its successor.
 */
#include "audio/track_player.h"

#include "support/message_log.h"
#include "support/recording_engine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;
constexpr std::uint64_t allOnes = std::numeric_limits<std::uint64_t>::max();

// Members are destroyed in reverse order, so the log and the engine record outlive the player,
// whose destructor still makes engine calls.
class TrackPlayerTest : public ::testing::Test {
protected:
    // Forty bytes make this module's load read "load 40", distinct from the 50-byte module used
    // for queueing.
    TrackPlayerTest() { module.resize(40); }

    // The player's calls from here on.
    void forgetCalls() { engine.calls.clear(); }

    MessageLog log;
    RecordingEngine::Shared engine;
    // The player owns its RecordingEngine, but the calls and the preset answers sit in `engine`,
    // so they can still be read after player.reset().
    std::unique_ptr<TrackPlayer> player = std::make_unique<TrackPlayer>(std::make_unique<RecordingEngine>(engine));
    ByteBuffer module;
};

TEST_F(TrackPlayerTest, PlayTrackStartsTheModuleAtTheStoredVolume) {
    ASSERT_TRUE(player->initOutput());
    player->setVolume(0.8f);
    EXPECT_EQ(player->playTrack(module), PlayResult::Playing);
    // The volume set before any module existed made no call of its own. It is applied between
    // "start" and "play", so the module is at 0.8 before it is told to play.
    EXPECT_EQ(engine.calls, (Calls{"init 44100", "stop", "load 40", "start", "volume 1 0.8", "play 1"}));
    // The engine gets the address of the caller's own bytes, not of a copy.
    EXPECT_EQ(engine.loadedFrom, (std::vector<const std::uint8_t*>{module.data()}));
    EXPECT_TRUE(log.messages().empty());
}

TEST_F(TrackPlayerTest, PlayTrackFreesThePreviousModuleBeforeLoading) {
    player->playTrack(module);
    forgetCalls();
    player->playTrack(module);
    // No volume was set here, so 0.5 is what a new player starts with. Handle 2 is the second
    // load.
    EXPECT_EQ(engine.calls, (Calls{"stop", "free-music 1", "load 40", "start", "volume 2 0.5", "play 2"}));
    EXPECT_EQ(engine.loaded, (std::vector<MusicHandle>{2}));
}

// The next module is loaded ahead at the stored volume and handed to the engine to follow the
// current one; it becomes the current one only once it plays and the other's end was heard.
TEST_F(TrackPlayerTest, AQueuedModuleFollowsTheCurrentOneAndThenTakesItsPlace) {
    ByteBuffer next;
    next.resize(50);
    EXPECT_FALSE(player->queueTrack(next)) << "nothing plays yet";
    EXPECT_FALSE(player->queued());
    player->setVolume(0.8f);
    player->playTrack(module);
    forgetCalls();
    EXPECT_TRUE(player->queueTrack(next));
    EXPECT_TRUE(player->queued());
    // Queueing neither stops nor plays anything: the follower gets its volume, then "after 1 2"
    // ties it to the end of handle 1.
    EXPECT_EQ(engine.calls, (Calls{"load 50", "volume 2 0.8", "after 1 2"}));
    player->setVolume(0.6f);
    // Only the last call is compared, so this leaves open what is sent for the module now playing.
    EXPECT_EQ(engine.calls.back(), "volume 2 0.6") << "the queued module misses a volume change";

    // Still playing, then ended but the follower not started: no change.
    EXPECT_FALSE(player->moveToQueued());
    // States are set per handle here, because the move depends on both: the first must be Stopped
    // and the second Playing. The other pairs tried are refused.
    engine.stateOf = {{1, ChannelState::Stopped}, {2, ChannelState::Stopped}};
    EXPECT_FALSE(player->moveToQueued());
    // The follower plays, but the end of the first is still on its way to the ear.
    engine.stateOf = {{1, ChannelState::Playing}, {2, ChannelState::Playing}};
    EXPECT_FALSE(player->moveToQueued());
    engine.stateOf = {{1, ChannelState::Stopped}, {2, ChannelState::Playing}};
    forgetCalls();
    EXPECT_TRUE(player->moveToQueued());
    EXPECT_EQ(engine.calls.back(), "free-music 1");
    EXPECT_EQ(engine.loaded, (std::vector<MusicHandle>{2}));
    EXPECT_FALSE(player->queued());
    // Handle 1 is still set to Stopped, so this answer must come from handle 2.
    EXPECT_FALSE(player->isStopped());
    forgetCalls();
    player->pause();
    EXPECT_EQ(engine.calls, (Calls{"pause 2"}));
}

TEST_F(TrackPlayerTest, PlayTrackDropsTheQueuedModuleAndAFailedQueueIsNotTriedAgain) {
    ByteBuffer next;
    next.resize(50);
    player->playTrack(module);
    player->queueTrack(next);
    forgetCalls();
    player->playTrack(module);
    // Both old modules are freed before the new load, the queued one first. The queued one had
    // used up handle 2, so the new module is 3.
    EXPECT_EQ(engine.calls, (Calls{"stop", "free-music 2", "free-music 1", "load 40", "start", "volume 3 0.5", "play 3"}));
    EXPECT_FALSE(player->queued());

    engine.loadFails = true;
    // After a failed load queued() means that queueing was tried, not that a module waits, so
    // moveToQueued() still has nothing to move to.
    EXPECT_FALSE(player->queueTrack(next));
    EXPECT_TRUE(player->queued()) << "a module that failed to load would be tried on every frame";
    EXPECT_FALSE(player->moveToQueued());
}

// Failures are the caller's to show: the track player reports them and shows nothing.
TEST_F(TrackPlayerTest, FailedStopReportsAndChangesNothing) {
    player->playTrack(module);
    forgetCalls();
    // A refused stop ends playTrack at its first step: handle 1 is neither freed nor replaced.
    engine.stopResult = false;
    EXPECT_EQ(player->playTrack(module), PlayResult::NotStopped);
    EXPECT_EQ(engine.calls, (Calls{"stop"}));
    EXPECT_TRUE(log.messages().empty());
    EXPECT_EQ(engine.loaded, (std::vector<MusicHandle>{1}));
    EXPECT_FALSE(player->isStopped());
}

TEST_F(TrackPlayerTest, FailedLoadLeavesNoModule) {
    // A level that is not zero, so the zeros expected below can only come from the player having
    // no module.
    engine.levelResult = 0x40002000u;
    player->playTrack(module);
    forgetCalls();
    engine.loadFails = true;
    EXPECT_EQ(player->playTrack(module), PlayResult::NotLoaded);
    // The old module is freed before the load is tried, so after a failure there is no earlier
    // track to fall back on.
    EXPECT_EQ(engine.calls, (Calls{"stop", "free-music 1", "load 40"}));
    EXPECT_TRUE(log.messages().empty());
    EXPECT_TRUE(player->isStopped());
    const ChannelLevels levels = player->levels();
    EXPECT_EQ(levels.left, 0);
    EXPECT_EQ(levels.right, 0);
    EXPECT_TRUE(engine.loaded.empty());
}

TEST_F(TrackPlayerTest, SetVolumeClampsToTheUnitRangeAndAppliesToTheModule) {
    player->playTrack(module);
    // NaN needs its own case because it compares false with both bounds, and std::clamp would hand
    // it back unchanged. The last case starts from a stored 0 and still expects a call, so an
    // unchanged volume is sent again.
    const struct {
        float given, stored;
    } cases[] = {{-0.3f, 0.0f}, {1.7f, 1.0f}, {0.0f, 0.0f}, {1.0f, 1.0f}, {0.25f, 0.25f},
                 {std::numeric_limits<float>::quiet_NaN(), 0.0f}, {-std::numeric_limits<float>::infinity(), 0.0f}};
    for (const auto& c : cases) {
        forgetCalls();
        player->setVolume(c.given);
        EXPECT_EQ(player->volume(), c.stored) << c.given;
        EXPECT_EQ(engine.calls, (Calls{"volume 1 " + (std::ostringstream() << c.stored).str()})) << c.given;
    }
}

TEST_F(TrackPlayerTest, WheelStepsStopAtTheBounds) {
    // The caller adds the step and setVolume does the limiting: 0.95 + 0.1 gives 1.05, stored as
    // 1. The exact comparison in the last case holds because 0.5f + 0.1f rounds to the same float
    // as 0.6f.
    const struct {
        float start, step, stored;
    } cases[] = {{0.95f, 0.1f, 1.0f}, {0.05f, -0.1f, 0.0f}, {1.0f, 0.1f, 1.0f}, {0.0f, -0.1f, 0.0f}, {0.5f, 0.1f, 0.6f}};
    for (const auto& c : cases) {
        player->setVolume(c.start);
        player->setVolume(player->volume() + c.step);
        EXPECT_EQ(player->volume(), c.stored) << c.start << " + " << c.step;
    }
}

TEST_F(TrackPlayerTest, SeekMultipliesTheLengthInSinglePrecision) {
    player->playTrack(module);
    // Positions are cut off, not rounded: 1,000,000 / 380 is 2631.58 and gives 2631. A product of
    // 2^64 does not fit and becomes the largest 64-bit value, while negative and NaN fractions go
    // to 0.
    const struct {
        std::uint64_t length;
        float fraction;
        std::uint64_t position;
    } cases[] = {
        {1'000'000, 0.5f, 500'000},
        {1'000'000, 1.0f / 380.0f, 2631},
        {1'000'000, 379.0f / 380.0f, 997'368},
        // 33,554,435 is 33,554,436 in single precision; in double the half would be 16,777,217.
        {33'554'435, 0.5f, 16'777'218},
        // A refused length query: all ones, which single precision makes 2^64.
        {allOnes, 0.5f, 9'223'372'036'854'775'808u},
        {allOnes, 1.0f, allOnes},
        {1'000'000, -0.5f, 0},
        {1'000'000, std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const auto& c : cases) {
        forgetCalls();
        engine.lengthResult = c.length;
        player->seekToFraction(c.fraction);
        EXPECT_EQ(engine.calls, (Calls{"length 1", "seek 1 " + std::to_string(c.position)}))
            << c.length << " × " << c.fraction;
    }
}

TEST_F(TrackPlayerTest, SeekKeepsAPausedModulePaused) {
    player->playTrack(module);
    player->pause();
    forgetCalls();
    engine.lengthResult = 1000;
    player->seekToFraction(0.5f);
    // No "play" follows the seek; that call would set the paused module going again.
    EXPECT_EQ(engine.calls, (Calls{"length 1", "seek 1 500"}));
}

TEST_F(TrackPlayerTest, WithoutAModuleNothingReachesTheEngine) {
    ASSERT_TRUE(player->initOutput());
    forgetCalls();
    player->seekToFraction(0.5f);
    player->resume();
    player->pause();
    player->setVolume(0.3f);
    EXPECT_TRUE(player->isStopped());
    const ChannelLevels levels = player->levels();
    EXPECT_EQ(levels.left, 0);
    EXPECT_EQ(levels.right, 0);
    // All 64 bits set is the player's own answer without a module; the empty call list below shows
    // that the engine was not asked.
    EXPECT_EQ(player->positionBytes(), 18'446'744'073'709'551'615u);
    EXPECT_EQ(player->lengthBytes(), 18'446'744'073'709'551'615u);
    EXPECT_TRUE(engine.calls.empty());
    EXPECT_EQ(player->volume(), 0.3f);
}

TEST_F(TrackPlayerTest, QueriesPassTheEngineAnswersOn) {
    player->playTrack(module);
    engine.positionResult = 1234;
    engine.lengthResult = 5678;
    EXPECT_EQ(player->positionBytes(), 1234u);
    EXPECT_EQ(player->lengthBytes(), 5678u);

    // The low 16 bits are the left level and the high 16 the right, both unsigned: (16384 << 16) |
    // 8192 gives left 8192 and right 16384, and 0xFFFF stays 65535 instead of turning into -1.
    const struct {
        std::uint32_t level;
        std::uint16_t left, right;
    } levelCases[] = {{(16384u << 16) | 8192u, 8192, 16384}, {0xFFFFFFFFu, 65535, 65535}, {32768u, 32768, 0}};
    for (const auto& c : levelCases) {
        engine.levelResult = c.level;
        const ChannelLevels levels = player->levels();
        EXPECT_EQ(levels.left, c.left) << std::hex << c.level;
        EXPECT_EQ(levels.right, c.right) << std::hex << c.level;
    }

    // Only Stopped counts as stopped, so a paused or stalled module is not taken for one that has
    // ended.
    const struct {
        ChannelState state;
        bool stopped;
    } stateCases[] = {{ChannelState::Stopped, true}, {ChannelState::Playing, false}, {ChannelState::Paused, false},
                      {ChannelState::Stalled, false}};
    for (const auto& c : stateCases) {
        engine.stateResult = c.state;
        EXPECT_EQ(player->isStopped(), c.stopped) << static_cast<int>(c.state);
    }
}

TEST_F(TrackPlayerTest, PauseAndResumeActOnTheLoadedModule) {
    player->playTrack(module);
    forgetCalls();
    player->pause();
    player->resume();
    // Resuming is a bare "play": the stored volume is not sent again.
    EXPECT_EQ(engine.calls, (Calls{"pause 1", "play 1"}));
}

TEST_F(TrackPlayerTest, ShutdownRunsOnceEvenAfterAFailedInit) {
    engine.initResult = false;
    EXPECT_FALSE(player->initOutput());
    player->shutdown();
    player->shutdown();
    EXPECT_TRUE(player->isStopped());
    player.reset();
    // One "free" covers two shutdowns and the destructor, and it is sent although the init failed.
    EXPECT_EQ(engine.calls, (Calls{"init 44100", "free"}));
}

TEST_F(TrackPlayerTest, DestructionReleasesTheOutputWithTheModule) {
    player->playTrack(module);
    forgetCalls();
    player.reset();
    // There is no "free-music" here: freeing the output empties the list of loaded modules too. It
    // is sent even though initOutput was never called.
    EXPECT_EQ(engine.calls, (Calls{"free"}));
    EXPECT_TRUE(engine.loaded.empty());
}

}  // namespace
