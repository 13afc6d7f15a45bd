// The real module engine on SDL's disk audio driver (what it plays lands in a raw file that the
// tests read back), and on the silent clock when no driver works.
#include "audio/sdl_module_engine.h"
#include "support/stepped_clock.h"
#include "support/wav_analysis.h"
#include "test_module.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr double bytesPerSecond = 176400.0;
constexpr std::uint64_t refused = ~std::uint64_t{0};
// What one buffer of the device (and one chunk of the silent clock) holds at 44100 Hz.
constexpr double bufferSeconds = 1024 / 44100.0;

double seconds(std::uint64_t bytes) { return static_cast<double>(bytes) / bytesPerSecond; }
std::uint64_t bytesAt(double s) { return static_cast<std::uint64_t>(s * 44100.0) * 4; }

bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

std::uint16_t leftLevel(std::uint32_t level) { return static_cast<std::uint16_t>(level & 0xFFFF); }
std::uint16_t rightLevel(std::uint32_t level) { return static_cast<std::uint16_t>(level >> 16); }

// Every test gets its own capture file. SDL reads the driver's settings when the device opens,
// so each test may choose real-time pace or as fast as the engine renders. At the fast pace the
// output outruns the engine's decoder, so the capture has gaps of silence wherever the decoder
// fell behind; only tests that measure no durations or levels use it.
class EngineOnDisk : public ::testing::Test {
protected:
    enum class Pace { RealTime, Fast };

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::filesystem::create_directories(ORVANTA_CAPTURE_DIR);
        capturePath = std::string(ORVANTA_CAPTURE_DIR) + "/" + info->test_suite_name() + "." + info->name() +
                      "." + std::to_string(getpid()) + ".raw";
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", capturePath.c_str(), 1);
    }
    void TearDown() override { std::filesystem::remove(capturePath); }

    void open(Pace pace) {
        if (pace == Pace::Fast)
            setenv("SDL_DISKAUDIODELAY", "0", 1);
        else
            unsetenv("SDL_DISKAUDIODELAY");
        ASSERT_TRUE(engine.init(44100));
        ASSERT_FALSE(engine.silentOutput());
    }
    MusicHandle load(const std::vector<std::uint8_t>& bytes) {
        const MusicHandle h = engine.musicLoad(bytes.data(), bytes.size());
        EXPECT_NE(h, 0u);
        return h;
    }
    // Closes the device, which flushes the file, and reads what was played.
    StereoCapture played() {
        engine.free();
        return StereoCapture::readRaw(capturePath);
    }
    bool advanceBy(MusicHandle h, double s) {
        const std::uint64_t from = engine.positionBytes(h);
        return waitUntil([&] { return engine.positionBytes(h) >= from + bytesAt(s); }, 5000ms);
    }
    bool playToEnd(MusicHandle h) {
        return waitUntil([&] { return engine.state(h) == ChannelState::Stopped; }, 20000ms);
    }
    // Waits until the output has rendered `s` seconds past its frame `from`: the device has
    // played all of it but the last two buffers.
    bool renderedPast(std::uint64_t from, double s) {
        const auto target = from + static_cast<std::uint64_t>(s * 44100.0);
        return waitUntil([&] { return engine.renderedFrames() >= target; }, 10000ms);
    }

    std::string capturePath;
    SdlModuleEngine engine;
};

TEST_F(EngineOnDisk, SoundComesOutAndVolumeScalesIt) {
    const auto song = makeTestModule(sustainedTone(1));
    double rms[2] = {};
    const float volumes[2] = {1.0f, 0.5f};
    for (int run = 0; run < 2; ++run) {
        open(Pace::RealTime);
        const MusicHandle h = load(song);
        engine.setVolume(h, volumes[run]);
        engine.play(h);
        ASSERT_TRUE(advanceBy(h, 2.6));
        const StereoCapture c = played();
        const std::size_t start = c.firstAbove(100);
        ASSERT_LT(start, c.frames());
        rms[run] = c.rms(start + 22050, 88200, 0);
        EXPECT_NEAR(c.rms(start + 22050, 88200, 1), rms[run], 1.0);
    }
    // A centred full-volume sine peaking at a quarter of full scale.
    EXPECT_NEAR(rms[0], 8192 / std::sqrt(2.0), 400.0);
    EXPECT_NEAR(20.0 * std::log10(rms[1] / rms[0]), -6.02, 0.1);
}

TEST_F(EngineOnDisk, PlaysToItsEndAndReportsStopped) {
    TestModuleSpec spec = sustainedTone(1);
    spec.speed = 3;
    open(Pace::RealTime);
    const MusicHandle h = load(makeTestModule(spec));
    EXPECT_EQ(engine.lengthBytes(h), bytesAt(spec.seconds()));
    engine.play(h);
    EXPECT_EQ(engine.state(h), ChannelState::Playing);
    ASSERT_TRUE(playToEnd(h));
    EXPECT_EQ(engine.positionBytes(h), engine.lengthBytes(h));
    engine.play(h);
    EXPECT_EQ(engine.state(h), ChannelState::Stopped);
    // Sent back into the song, it waits there for play().
    engine.setPositionBytes(h, engine.lengthBytes(h) / 2);
    EXPECT_EQ(engine.state(h), ChannelState::Stopped);
    EXPECT_NEAR(seconds(engine.positionBytes(h)), spec.seconds() / 2, spec.rowSeconds());
    engine.play(h);
    EXPECT_EQ(engine.state(h), ChannelState::Playing);
    engine.pause(h);

    // The device played at least one buffer of silence before the end was reported.
    const StereoCapture c = played();
    const std::size_t start = c.firstAbove(1);
    EXPECT_NEAR(static_cast<double>(c.firstQuiet(1, 1024, start) - start) / 44100.0, spec.seconds(), 0.01);
}

TEST_F(EngineOnDisk, PauseIsSilentAndHoldsThePosition) {
    open(Pace::RealTime);
    const MusicHandle h = load(makeTestModule(sustainedTone(1)));
    engine.play(h);
    ASSERT_TRUE(advanceBy(h, 0.3));
    engine.pause(h);
    const std::uint64_t pausedAt = engine.renderedFrames();
    EXPECT_EQ(engine.state(h), ChannelState::Paused);
    ASSERT_TRUE(renderedPast(pausedAt, 0.1));  // what the device had buffered plays out
    const std::uint64_t held = engine.positionBytes(h);
    ASSERT_TRUE(renderedPast(pausedAt, 0.5));
    EXPECT_EQ(engine.positionBytes(h), held);
    EXPECT_EQ(engine.level(h), 0u);
    engine.play(h);
    EXPECT_EQ(engine.state(h), ChannelState::Playing);
    ASSERT_TRUE(advanceBy(h, 0.2));

    const StereoCapture c = played();
    const std::size_t start = c.firstAbove(100);
    const std::size_t pauseAt = c.firstQuiet(1, 2205, start);
    EXPECT_GT(static_cast<double>(c.quietLength(1, pauseAt)) / 44100.0, 0.4) << "the pause is silent";
    EXPECT_NEAR(static_cast<double>(pauseAt - start) / 44100.0, seconds(held), 0.03);
    EXPECT_GT(c.rms(pauseAt + c.quietLength(1, pauseAt) + 1024, 4410, 0), 3000.0) << "the music comes back";
}

TEST_F(EngineOnDisk, StopHoldsEverythingAndStartCarriesOn) {
    open(Pace::RealTime);
    const MusicHandle h = load(makeTestModule(sustainedTone(1)));
    engine.play(h);
    ASSERT_TRUE(advanceBy(h, 0.2));
    EXPECT_TRUE(engine.stop());
    const std::uint64_t stoppedAt = engine.renderedFrames();
    EXPECT_NE(engine.state(h), ChannelState::Stopped);
    ASSERT_TRUE(renderedPast(stoppedAt, 0.1));
    const std::uint64_t held = engine.positionBytes(h);
    ASSERT_TRUE(renderedPast(stoppedAt, 0.3));
    EXPECT_EQ(engine.positionBytes(h), held);
    EXPECT_TRUE(engine.start());
    EXPECT_EQ(engine.state(h), ChannelState::Playing);
    EXPECT_TRUE(advanceBy(h, 0.2));
}

TEST_F(EngineOnDisk, SeekLandsWhereAsked) {
    const TestModuleSpec spec = sustainedTone(2);
    open(Pace::RealTime);
    const MusicHandle h = load(makeTestModule(spec));
    const std::uint64_t length = engine.lengthBytes(h);
    engine.play(h);
    for (double fraction : {0.5, 0.1, 0.9, 0.0}) {
        SCOPED_TRACE(fraction);
        const auto target = static_cast<std::uint64_t>(static_cast<double>(length) * fraction);
        const std::uint64_t before = engine.renderedFrames();
        engine.setPositionBytes(h, target);
        // libopenmpt lands on the start of the row at or after the target.
        const double landed = seconds(engine.positionBytes(h));
        EXPECT_GE(landed, seconds(target) - 0.001);
        EXPECT_LE(landed, seconds(target) + spec.rowSeconds());
        // From there the position moves with the output: by no more than was rendered since
        // the seek, and by all of it but what the device still holds.
        const std::uint64_t seekedAt = engine.renderedFrames();
        ASSERT_TRUE(renderedPast(seekedAt, 0.3));
        const double moved = seconds(engine.positionBytes(h)) - landed;
        const double rendered = static_cast<double>(engine.renderedFrames() - before) / 44100.0;
        EXPECT_GE(moved, 0.3 - 2 * bufferSeconds - 0.001);
        EXPECT_LE(moved, rendered + 0.001);
    }

    engine.pause(h);
    engine.setPositionBytes(h, length / 2);
    EXPECT_EQ(engine.state(h), ChannelState::Paused);
    ASSERT_TRUE(renderedPast(engine.renderedFrames(), 0.1));
    EXPECT_NEAR(seconds(engine.positionBytes(h)), seconds(length / 2), spec.rowSeconds());

    for (std::uint64_t past : {length, length + 4000, refused}) {
        engine.setPositionBytes(h, past);
        EXPECT_EQ(engine.positionBytes(h), length);
        engine.play(h);
        EXPECT_TRUE(playToEnd(h));
    }
}

TEST_F(EngineOnDisk, LevelsFollowLoudAndSilentPassagesAsHeard) {
    // 0.12 s rows: a note hard left on rows 0-7, silence, hard right on rows 12-19, silence.
    TestModuleSpec spec;
    spec.rowsPerPattern = 32;
    spec.notes = {{0, 0, 60, 64}, {8, 0, TestModuleSpec::noteCut}, {12, 1, 60, 64}, {20, 1, TestModuleSpec::noteCut}};
    open(Pace::RealTime);
    const MusicHandle h = load(makeTestModule(spec));
    engine.setVolume(h, 0.3f);  // levels are of the module, before the volume
    engine.play(h);

    struct Passage {
        double from, to;
        bool left, right;
        int seen = 0;
    };
    Passage passages[] = {{0.1, 0.9, true, false}, {1.1, 1.35, false, false},
                          {1.55, 2.35, false, true}, {2.55, 3.7, false, false}};
    while (engine.state(h) != ChannelState::Stopped) {
        // The level is judged only where the position both before and after it lies inside one
        // passage, however long the test was kept from running in between.
        const double before = seconds(engine.positionBytes(h));
        const std::uint32_t level = engine.level(h);
        const double at = seconds(engine.positionBytes(h));
        for (Passage& p : passages) {
            if (before < p.from || at > p.to) continue;
            ++p.seen;
            // A full-volume sine hard to one side peaks at half of full scale.
            for (auto [loud, value] : {std::pair{p.left, leftLevel(level)}, std::pair{p.right, rightLevel(level)}}) {
                if (loud)
                    EXPECT_NEAR(value, 16384, 600) << "at " << at;
                else
                    EXPECT_LT(value, 200) << "at " << at;
            }
        }
        std::this_thread::sleep_for(10ms);
    }
    for (const Passage& p : passages) EXPECT_GT(p.seen, 5) << p.from;
}

TEST_F(EngineOnDisk, ControlChangesLeaveNoStepsInTheWaveform) {
    const auto song = makeTestModule(sustainedTone(4));
    open(Pace::Fast);
    MusicHandle h = load(song);
    engine.setVolume(h, 1.0f);
    engine.play(h);
    ASSERT_TRUE(advanceBy(h, 0.3));
    engine.pause(h);
    ASSERT_TRUE(renderedPast(engine.renderedFrames(), 0.005));
    engine.play(h);
    ASSERT_TRUE(advanceBy(h, 0.1));
    engine.setVolume(h, 0.2f);
    ASSERT_TRUE(advanceBy(h, 0.1));
    engine.setVolume(h, 1.0f);
    ASSERT_TRUE(advanceBy(h, 0.1));
    engine.setPositionBytes(h, engine.lengthBytes(h) / 3 + 1234);
    ASSERT_TRUE(advanceBy(h, 0.1));
    ASSERT_TRUE(engine.stop());
    ASSERT_TRUE(renderedPast(engine.renderedFrames(), 0.005));
    ASSERT_TRUE(engine.start());
    ASSERT_TRUE(advanceBy(h, 0.1));
    // A track change the way the track player makes it.
    ASSERT_TRUE(engine.stop());
    engine.musicFree(h);
    h = load(song);
    ASSERT_TRUE(engine.start());
    engine.setVolume(h, 1.0f);
    engine.play(h);
    ASSERT_TRUE(advanceBy(h, 0.1));
    engine.setPositionBytes(h, engine.lengthBytes(h) - bytesAt(0.2));
    ASSERT_TRUE(playToEnd(h));

    const StereoCapture c = played();
    const std::size_t start = c.firstAbove(100);
    // The steepest the tone itself gets, from the first 0.1 s: decoded before play(), so it
    // sounds however far the decoder fell behind the fast output afterwards.
    const int music = c.largestStep(start + 441, 3528);
    ASSERT_GT(music, 100);
    EXPECT_LE(c.largestStep(0, c.frames()), music * 3 / 2);
}

TEST_F(EngineOnDisk, BadBytesFailCleanly) {
    open(Pace::Fast);
    const auto song = makeTestModule(sustainedTone(1));
    std::vector<std::uint8_t> noise(4096);
    std::mt19937 random(7);
    for (auto& b : noise) b = static_cast<std::uint8_t>(random());
    std::vector<std::uint8_t> headerOnly(song.begin(), song.begin() + 192);

    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(engine.musicLoad(nullptr, 0), 0u);
    EXPECT_EQ(engine.musicLoad(song.data(), 0), 0u);
    EXPECT_EQ(engine.musicLoad(noise.data(), noise.size()), 0u);
    for (std::size_t size : {4, 100, 191})
        EXPECT_EQ(engine.musicLoad(song.data(), size), 0u) << size;
    // Cut anywhere in the body, the module loads or fails, and whatever loads plays safely.
    for (std::size_t size = 192; size < song.size(); size += 23) {
        const MusicHandle h = engine.musicLoad(song.data(), size);
        engine.play(h);
        engine.setPositionBytes(h, engine.lengthBytes(h) / 2);
        engine.musicFree(h);
    }
    const std::string printed = ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(printed, "");

    const MusicHandle good = load(song);
    EXPECT_NE(engine.lengthBytes(good), refused);
    for (MusicHandle unknown : {MusicHandle{0}, good + 1000}) {
        engine.play(unknown);
        engine.pause(unknown);
        engine.setVolume(unknown, 1.0f);
        engine.setPositionBytes(unknown, 1000);
        engine.musicFree(unknown);
        EXPECT_EQ(engine.state(unknown), ChannelState::Stopped);
        EXPECT_EQ(engine.level(unknown), 0xFFFFFFFFu);
        EXPECT_EQ(engine.positionBytes(unknown), refused);
        EXPECT_EQ(engine.lengthBytes(unknown), refused);
    }
}

TEST_F(EngineOnDisk, FreedModulesAreGoneAndLeaveNothingBehind) {
    open(Pace::Fast);
    const auto song = makeTestModule(sustainedTone(1));
    const MusicHandle a = load(song);
    const MusicHandle b = load(song);
    EXPECT_NE(a, b);
    engine.play(a);
    engine.musicFree(a);
    EXPECT_EQ(engine.positionBytes(a), refused);
    EXPECT_EQ(engine.lengthBytes(b), bytesAt(sustainedTone(1).seconds()));
    engine.play(b);
    EXPECT_TRUE(advanceBy(b, 0.1));
    engine.musicFree(b);

    const auto cycle = [&] {
        const MusicHandle h = engine.musicLoad(song.data(), song.size());
        engine.play(h);
        engine.setPositionBytes(h, 40000);
        engine.musicFree(h);
    };
    cycle();
    const std::size_t before = mallinfo2().uordblks;
    if (before == 0) GTEST_SKIP() << "the allocator does not report its use (a sanitizer build)";
    for (int i = 0; i < 100; ++i) cycle();
    // One module with its look-ahead and history takes well over 64 KiB.
    EXPECT_LT(static_cast<long>(mallinfo2().uordblks) - static_cast<long>(before), 64 * 1024);
}

TEST_F(EngineOnDisk, ReopenedOutputCarriesOnWhereItStood) {
    open(Pace::RealTime);
    const MusicHandle h = load(makeTestModule(sustainedTone(1)));
    engine.play(h);
    ASSERT_TRUE(advanceBy(h, 0.2));
    const std::uint64_t before = engine.positionBytes(h);
    EXPECT_TRUE(engine.reopenOutput());
    EXPECT_FALSE(engine.silentOutput());
    EXPECT_GE(engine.positionBytes(h), before);
    EXPECT_TRUE(advanceBy(h, 0.2));

    // No device opens any more: playback goes on with the silent clock.
    setenv("SDL_DISKAUDIOFILE", "/nonexistent-orvanta-dir/capture.raw", 1);
    const std::uint64_t beforeLoss = engine.positionBytes(h);
    EXPECT_FALSE(engine.reopenOutput());
    EXPECT_TRUE(engine.silentOutput());
    EXPECT_GE(engine.positionBytes(h), beforeLoss);
    EXPECT_EQ(engine.state(h), ChannelState::Playing);
    EXPECT_TRUE(advanceBy(h, 0.2));
}

// No driver works: init reports it, and the engine runs on the silent clock, paced by a clock
// the test steps.
class EngineWithoutDevice : public ::testing::Test {
protected:
    void SetUp() override { setenv("SDL_AUDIODRIVER", "orvanta-no-such-driver", 1); }
    // Moves the clock on to `s` seconds in steps the silent clock takes as steady time, and
    // waits until it has rendered up to there.
    bool stepTo(double s) {
        while (clock.seconds() < s - 1e-9) {
            clock.advance(std::chrono::duration_cast<std::chrono::nanoseconds>(
                std::chrono::duration<double>(std::min(0.02, s - clock.seconds()))));
            const auto due = static_cast<std::uint64_t>(clock.seconds() * 44100.0);
            if (!waitUntil([&] { return engine.renderedFrames() >= due; }, 10000ms)) return false;
        }
        return true;
    }
    SteppedClock clock;
    SdlModuleEngine engine{clock};
};

TEST_F(EngineWithoutDevice, NothingWorksBeforeInit) {
    const auto song = makeTestModule(sustainedTone(1));
    EXPECT_FALSE(engine.stop());
    EXPECT_FALSE(engine.start());
    EXPECT_EQ(engine.musicLoad(song.data(), song.size()), 0u);
    EXPECT_EQ(engine.positionBytes(1), refused);
    EXPECT_EQ(engine.lengthBytes(1), refused);
    engine.superviseOutput();
    engine.free();
    engine.free();
}

TEST_F(EngineWithoutDevice, SilentClockPlaysAtItsClocksPace) {
    TestModuleSpec spec = sustainedTone(1);
    spec.speed = 3;  // 3.84 s
    EXPECT_FALSE(engine.init(44100));
    EXPECT_TRUE(engine.silentOutput());
    EXPECT_TRUE(engine.stop());
    EXPECT_TRUE(engine.start());

    const auto song = makeTestModule(spec);
    const MusicHandle h = engine.musicLoad(song.data(), song.size());
    ASSERT_NE(h, 0u);
    engine.play(h);
    // The chunk under way when play() came may have gone by silent, and the position is that of
    // the latest chunk's start.
    ASSERT_TRUE(stepTo(0.5));
    EXPECT_NEAR(seconds(engine.positionBytes(h)), 0.5, 2 * bufferSeconds);
    EXPECT_NEAR(leftLevel(engine.level(h)), 8192, 400);

    engine.pause(h);
    EXPECT_EQ(engine.state(h), ChannelState::Paused);
    ASSERT_TRUE(stepTo(0.6));  // what the clock had rendered before the pause runs out
    const std::uint64_t held = engine.positionBytes(h);
    ASSERT_TRUE(stepTo(0.8));
    EXPECT_EQ(engine.positionBytes(h), held);

    engine.setPositionBytes(h, engine.lengthBytes(h) - bytesAt(0.3));
    engine.play(h);
    for (double t = 0.82; t < 1.3 && engine.state(h) != ChannelState::Stopped; t += 0.02) ASSERT_TRUE(stepTo(t));
    EXPECT_EQ(engine.state(h), ChannelState::Stopped);
    EXPECT_EQ(engine.positionBytes(h), engine.lengthBytes(h));
    engine.free();
    EXPECT_FALSE(engine.stop());
}

// The disk driver writing into a full device reports itself gone after its first buffers.
TEST(EngineLosingItsDevice, FallsBackToTheSilentClockAndRetriesAfterGrowingPauses) {
    const std::string capture = std::string(ORVANTA_CAPTURE_DIR) + "/lost." + std::to_string(getpid()) + ".raw";
    std::filesystem::create_directories(ORVANTA_CAPTURE_DIR);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/full", 1);
    SteppedClock clock;
    SdlModuleEngine engine(clock);
    ASSERT_TRUE(engine.init(44100));
    EXPECT_FALSE(engine.silentOutput());

    // Lost, and no device opens in its place: the silent clock takes over.
    setenv("SDL_DISKAUDIOFILE", "/nonexistent-orvanta-dir/capture.raw", 1);
    ASSERT_TRUE(waitUntil([&] {
        engine.superviseOutput();
        return engine.silentOutput();
    }, 10000ms));

    // Retried after 1 s (and failing), then after 2 s more.
    const struct {
        std::chrono::milliseconds at;
        bool opens;  // a device can be had from here on
        bool device;
    } steps[] = {{990ms, false, false}, {1000ms, false, false}, {2990ms, true, false}, {3000ms, true, true}};
    for (const auto& step : steps) {
        clock.advance(step.at - clock.now());
        if (step.opens) setenv("SDL_DISKAUDIOFILE", capture.c_str(), 1);
        engine.superviseOutput();
        EXPECT_EQ(engine.silentOutput(), !step.device) << "at " << step.at.count() << " ms";
    }
    engine.free();
    std::filesystem::remove(capture);
}

}  // namespace
