// The mixer driven directly, the way an output thread drives it, without a device.
#include "audio/module_mixer.h"
#include "support/wav_analysis.h"
#include "test_module.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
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
    // Renders like an output thread does, in buffers of `frames`, counting allocations.
    void render(std::size_t total, std::size_t frames = 1024) {
        std::vector<std::int16_t> buffer(frames * 2);
        for (std::size_t done = 0; done < total; done += frames) {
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

}  // namespace
