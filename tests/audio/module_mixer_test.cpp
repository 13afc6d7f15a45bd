// The mixer driven directly, the way an output thread drives it, without a device.
#include "audio/module_mixer.h"
#include "support/wav_analysis.h"
#include "test_module.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <vector>

namespace {
thread_local bool countingAllocations = false;
thread_local long allocations = 0;
}  // namespace

namespace {
void* counted(std::size_t size) noexcept {
    if (countingAllocations) ++allocations;
    return std::malloc(size == 0 ? 1 : size);
}
void* countedOrThrow(std::size_t size) {
    if (void* p = counted(size)) return p;
    throw std::bad_alloc();
}
}  // namespace

// Every plain C++ allocation in the process goes through here, libopenmpt's included; the ones
// made on the test's thread while it renders are counted. Each form is replaced, so that no
// block crosses between this allocator and the runtime's (or a sanitizer's). GCC takes the
// malloc/free pair inside a replaced new/delete for a mismatch, hence the pragma.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) { return countedOrThrow(size); }
void* operator new[](std::size_t size) { return countedOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return counted(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return counted(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

constexpr int rate = 44100;

class Mixer : public ::testing::Test {
protected:
    // Renders like an output thread does, in buffers of `frames`, counting allocations. Each
    // buffer waits for the decoder first, as real time would.
    void render(std::size_t total, std::size_t frames = 1024) {
        std::vector<std::int16_t> buffer(frames * 2);
        for (std::size_t done = 0; done < total; done += frames) {
            ASSERT_TRUE(mixer.awaitDecoded(std::chrono::seconds(5)));
            countingAllocations = true;
            mixer.render(buffer.data(), frames, 0);
            countingAllocations = false;
            played.samples.insert(played.samples.end(), buffer.begin(), buffer.end());
        }
    }

    ModuleMixer mixer{rate};
    StereoCapture played;
};

TEST_F(Mixer, RenderingAllocatesNothing) {
    const auto song = makeTestModule(sustainedTone(1));
    const MusicHandle first = mixer.load(song.data(), song.size());
    const MusicHandle second = mixer.load(song.data(), song.size());
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, 0u);
    mixer.play(first);
    render(rate / 2);
    mixer.pause(first);
    render(rate / 10, 441);
    mixer.play(first);
    mixer.setVolume(first, 0.3f);
    render(rate / 10, 37);
    mixer.seek(first, mixer.lengthFrames(first) / 2);
    render(rate / 10, 4096);
    mixer.setRunning(false);
    render(rate / 10);
    mixer.setRunning(true);
    mixer.play(second);
    mixer.unload(first);
    mixer.seek(second, mixer.lengthFrames(second) - rate / 10);
    render(rate / 2);
    EXPECT_EQ(mixer.positionFrames(second), mixer.lengthFrames(second));
    EXPECT_GT(played.rms(0, rate / 2, 0), 1000.0);
    EXPECT_EQ(allocations, 0);
}

// A product track from start to end: libopenmpt sets up patterns, order changes and effects as
// the song moves on, none of which may reach the output thread.
TEST_F(Mixer, PlayingARealTrackThroughAllocatesNothing) {
    std::ifstream in(std::string(ORVANTA_SOURCE_DIR) + "/assets/music/04-midnight-circuit.it", std::ios::binary);
    const std::vector<std::uint8_t> song{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(song.empty());
    const MusicHandle h = mixer.load(song.data(), song.size());
    ASSERT_NE(h, 0u);
    const std::uint64_t length = mixer.lengthFrames(h);
    mixer.play(h);
    // The song's estimated length and the frames it renders differ by a few rows' worth.
    while (mixer.state(h) != ChannelState::Stopped && played.frames() < length + rate) render(rate);
    EXPECT_EQ(mixer.state(h), ChannelState::Stopped);
    EXPECT_NEAR(static_cast<double>(mixer.positionFrames(h)), static_cast<double>(length), rate / 10.0);
    EXPECT_EQ(allocations, 0);
}

// The decoder falls behind: one output call a second long, far longer than the look-ahead,
// during which the decoder cannot hand anything over.
TEST_F(Mixer, AStarvedModuleFadesOutHoldsItsPlaceAndComesBack) {
    const TestModuleSpec spec = sustainedTone(1);
    const auto song = makeTestModule(spec);
    const MusicHandle h = mixer.load(song.data(), song.size());
    mixer.play(h);
    ASSERT_TRUE(mixer.awaitDecoded(std::chrono::seconds(5)));
    played.samples.resize(2 * rate);
    countingAllocations = true;
    mixer.render(played.samples.data(), rate, 0);
    countingAllocations = false;
    EXPECT_EQ(mixer.state(h), ChannelState::Playing) << "a late decoder is not the end";
    while (mixer.state(h) != ChannelState::Stopped && played.frames() < 20 * rate) render(rate / 10);

    const std::size_t start = played.firstAbove(1);
    const std::size_t gapAt = played.firstQuiet(1, rate / 10);
    const std::size_t gap = played.quietLength(1, gapAt);
    EXPECT_LT(gapAt, rate / 3) << "the look-ahead ran out";
    EXPECT_NEAR(static_cast<double>(gapAt + gap), rate, rate / 100.0) << "silent until the decoder caught up";
    // Nothing of the song is skipped: besides the gap, it sounds for its whole length.
    const std::size_t end = played.firstQuiet(1, 1024, gapAt + gap);
    EXPECT_NEAR(static_cast<double>(end - start - gap) / rate, spec.seconds(), 0.01);
    EXPECT_EQ(mixer.positionFrames(h), mixer.lengthFrames(h));
    const int music = played.largestStep(rate / 20, rate / 20);
    ASSERT_GT(music, 100);
    EXPECT_LE(played.largestStep(0, played.frames()), music * 3 / 2) << "no clicks at the gap";
    EXPECT_EQ(allocations, 0);
}

TEST_F(Mixer, LoudMixesClipInsteadOfWrapping) {
    TestModuleSpec spec;
    spec.mixVolume = 128;
    spec.notes = {{0, 0, 60, 64}, {0, 2, 60, 64}};  // hard left plus centre: beyond full scale
    const auto song = makeTestModule(spec);
    const MusicHandle h = mixer.load(song.data(), song.size());
    mixer.setVolume(h, 1.0f);
    mixer.play(h);
    render(rate / 2);
    EXPECT_EQ(played.peak(rate / 10, rate / 10, 0), 32768);
    // A wrapped sample would jump across the whole range.
    EXPECT_LT(played.largestStep(0, played.frames()), 8000);
}

// A module that follows another starts on the frame after the other's last, wherever in an
// output buffer that falls, and one that was told to follow but was cut loose does not start.
TEST_F(Mixer, AFollowerStartsOnTheFrameAfterTheLastOfTheModuleBefore) {
    TestModuleSpec left = sustainedTone(1, 0);
    left.wave = TestModuleSpec::Wave::Square;
    TestModuleSpec right = sustainedTone(1, 1);
    right.wave = TestModuleSpec::Wave::Square;
    const auto first = makeTestModule(left);
    const auto second = makeTestModule(right);
    const MusicHandle a = mixer.load(first.data(), first.size());
    const MusicHandle b = mixer.load(second.data(), second.size());
    const MusicHandle cut = mixer.load(second.data(), second.size());
    mixer.setVolume(a, 1.0f);
    mixer.setVolume(b, 1.0f);
    mixer.follow(a, cut);
    mixer.follow(a, b);  // the later call replaces the earlier one
    const std::uint64_t length = mixer.lengthFrames(a);
    mixer.play(a);
    render(length + rate / 2, 441);  // 441 divides no block of 64: the end falls inside a block

    // The left module sounds to its last frame, which fades; the right one takes over at once.
    std::size_t lastLeft = 0;
    std::size_t firstRight = played.frames();
    for (std::size_t i = 0; i < played.frames(); ++i) {
        if (played.samples[2 * i] != 0) lastLeft = i;
        if (played.samples[2 * i + 1] != 0 && firstRight == played.frames()) firstRight = i;
    }
    EXPECT_EQ(played.firstAbove(1, 0), 0u);
    const std::size_t end = lastLeft + 1;
    EXPECT_NEAR(static_cast<double>(end), static_cast<double>(length), 2.0 * ModuleMixer::blockFrames);
    EXPECT_GE(played.peak(end - 64, 32, 0), 1000) << "the first module faded out early";
    EXPECT_EQ(firstRight, end) << "frames between the two modules";
    EXPECT_GE(played.peak(end, 16, 1), 1000) << "the follower faded in";
    EXPECT_EQ(mixer.state(a), ChannelState::Stopped);
    EXPECT_EQ(mixer.state(b), ChannelState::Playing);
    EXPECT_EQ(mixer.state(cut), ChannelState::Stopped);
}

}  // namespace
