#include "audio/audio_output.h"

#include "audio/module_mixer.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Renders the mixer into nothing at the pace of a clock, a chunk each time the clock passes the
// next chunk's start; after a stall (a suspended machine, a hidden page) it carries on from now
// instead of catching up.
class PacedRender {
public:
    PacedRender(ModuleMixer& m, const Clock& c)
        : mixer(m), clock(c), chunk(static_cast<std::size_t>(deviceBufferFrames(m.rate()))), scratch(chunk * 2),
          period(static_cast<std::int64_t>(chunk) * 1000000000 / m.rate()), next(c.now()) {}
    // Renders every chunk that is due and returns how long until the next, at most one period.
    std::chrono::nanoseconds renderDue() {
        auto now = clock.now();
        if (now - next > std::chrono::milliseconds(250)) next = now;
        while (now >= next) {
            mixer.render(scratch.data(), chunk, 0);
            next += period;
            now = clock.now();
        }
        return std::min(next - now, period);
    }

private:
    ModuleMixer& mixer;
    const Clock& clock;
    const std::size_t chunk;
    std::vector<std::int16_t> scratch;
    const std::chrono::nanoseconds period;
    std::chrono::nanoseconds next;
};

class DeviceOutput final : public AudioOutput {
public:
    explicit DeviceOutput(ModuleMixer& m)
        : mixer(m), latencyFrames(static_cast<std::size_t>(deviceBufferFrames(m.rate()))) {
        SDL_AudioSpec want{};
        want.freq = mixer.rate();
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = static_cast<Uint16>(latencyFrames);
        want.callback = &DeviceOutput::fill;
        want.userdata = this;
        // No changes allowed: SDL converts to whatever the hardware wants and calls back for
        // exactly `latencyFrames` frames at a time.
        device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
        if (device != 0) SDL_PauseAudioDevice(device, 0);
    }
    ~DeviceOutput() override {
        if (device != 0) SDL_CloseAudioDevice(device);
    }
    bool opened() const { return device != 0; }
    bool lost() const override { return SDL_GetAudioDeviceStatus(device) == SDL_AUDIO_STOPPED; }
    bool silent() const override { return false; }

private:
    // SDL's audio thread.
    static void SDLCALL fill(void* self, Uint8* stream, int len) {
        auto* out = static_cast<DeviceOutput*>(self);
        out->mixer.render(reinterpret_cast<std::int16_t*>(stream), static_cast<std::size_t>(len) / 4,
                          out->latencyFrames);
    }

    ModuleMixer& mixer;
    const std::size_t latencyFrames;  // one buffer of the device: what plays while SDL asks for the next
    SDL_AudioDeviceID device = 0;
};

class SilentClock final : public AudioOutput {
public:
    SilentClock(ModuleMixer& m, const Clock& c) : pace(m, c) {
        if constexpr (ModuleMixer::threaded) thread = std::thread([this] { run(); });
    }
    ~SilentClock() override {
        {
            std::lock_guard<std::mutex> guard(stopLock);
            stopping = true;
        }
        wake.notify_one();
        if (thread.joinable()) thread.join();
    }
    bool lost() const override { return false; }
    bool silent() const override { return true; }
    void pump() override {
        if constexpr (!ModuleMixer::threaded) pace.renderDue();
    }

private:
    // The thread waits in real time for what the clock says is left, at most one period, so a
    // clock stepped by hand is read again within a period.
    void run() {
        std::unique_lock<std::mutex> guard(stopLock);
        while (!stopping) {
            guard.unlock();
            const auto wait = pace.renderDue();
            guard.lock();
            wake.wait_for(guard, wait, [this] { return stopping; });
        }
    }

    PacedRender pace;
    std::mutex stopLock;
    std::condition_variable wake;
    bool stopping = false;  // under stopLock
    std::thread thread;     // started once everything above exists
};

}  // namespace

// Short enough for prompt controls, long enough not to starve on a busy desktop; SDL's drivers
// prefer powers of two.
int deviceBufferFrames(int rate) {
    constexpr long longestMs = 24;
    int frames = 256;
    while (frames < 8192 && frames * 2L * 1000 <= long{rate} * longestMs) frames *= 2;
    return frames;
}

std::unique_ptr<AudioOutput> openDeviceOutput(ModuleMixer& mixer) {
    auto out = std::make_unique<DeviceOutput>(mixer);
    if (!out->opened()) return nullptr;
    return out;
}

std::unique_ptr<AudioOutput> startSilentClock(ModuleMixer& mixer, const Clock& clock) {
    return std::make_unique<SilentClock>(mixer, clock);
}
