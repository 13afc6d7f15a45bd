#include "audio/module_mixer.h"

#include <libopenmpt/libopenmpt.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <ostream>
#include <string>

namespace {

// Enough history to cover any device buffer: 2048 blocks of 64 frames, about 3 s at 44.1 kHz.
constexpr std::size_t historyBlocks = 2048;

struct HistoryEntry {
    std::uint64_t block = ModuleMixer::refused;  // the output block this entry describes
    std::uint64_t firstFrame = 0;                // module frame at the voice's first frame in it
    std::uint32_t frames = 0;                    // module frames the block carried
    float peakLeft = 0.0f;
    float peakRight = 0.0f;
};

std::int16_t toSample(float x) {
    // libopenmpt's float output may exceed 1.0: clip instead of letting the integer wrap.
    const float scaled = std::clamp(x * 32768.0f, -32768.0f, 32767.0f);
    // Rounds to nearest by truncating a positive value, which needs no library call.
    return static_cast<std::int16_t>(static_cast<int>(scaled + 32768.5f) - 32768);
}

std::uint32_t toLevel(float peak) {
    return static_cast<std::uint32_t>(std::lround(std::min(peak, 1.0f) * 32768.0f));
}

float approach(float value, float target, float step) {
    if (value < target) return std::min(target, value + step);
    return std::max(target, value - step);
}

}  // namespace

struct ModuleMixer::Voice {
    MusicHandle handle = 0;
    std::ostream log{nullptr};  // libopenmpt reports into it, and it discards everything
    // Decoded on the output thread while attached and not `busy`; on the main thread otherwise.
    std::unique_ptr<openmpt::module> module;
    std::uint64_t length = 0;  // frames; fixed at load

    // The look-ahead: `aheadCount` decoded frames from `aheadStart`, not yet mixed. Owned like
    // `module`.
    std::vector<float> ahead;
    std::size_t aheadStart = 0;
    std::size_t aheadCount = 0;
    bool decodeEnded = false;

    // Under the lock.
    bool busy = false;      // the main thread is seeking: the output thread leaves the module be
    bool started = false;   // played at least once
    bool playing = false;
    bool ended = false;     // every frame has been mixed
    std::uint64_t endOutputFrame = 0;
    float volumeTarget = 1.0f;
    float volumeGain = 1.0f;
    float entryGain = 1.0f;  // rises from 0 after a pause or a seek
    std::uint64_t lastOutputEnd = 0;  // module frame after the last one mixed
    // After a load or a seek the position reads `jumpTarget` until the new frames are heard.
    bool jumpPending = true;
    std::uint64_t jumpTarget = 0;
    std::uint64_t jumpOutputFrame = refused;
    std::vector<HistoryEntry> history;
};

ModuleMixer::ModuleMixer(int rate)
    : sampleRate(rate),
      rampFrames(static_cast<std::size_t>(std::max(32, rate / 172))),
      levelFrames(static_cast<std::size_t>(rate / 50)),
      tail(rampFrames * 2, 0.0f) {}

ModuleMixer::~ModuleMixer() = default;

ModuleMixer::Voice* ModuleMixer::find(MusicHandle music) const {
    for (const auto& v : voices)
        if (v->handle == music) return v.get();
    return nullptr;
}

// ---- output thread ----

void ModuleMixer::render(std::int16_t* out, std::size_t frames, std::size_t latencyFrames) noexcept {
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard<std::mutex> guard(lock);
    lastCallStart = outputFrame;
    lastCallFrames = frames;
    lastLatency = latencyFrames;
    lastCallTime = now;
    std::size_t done = 0;
    while (done < frames) {
        const std::size_t k = std::min(frames - done, blockFrames - outputFrame % blockFrames);
        mixBlock(k);
        for (std::size_t i = 0; i < 2 * k; ++i) out[2 * done + i] = toSample(mix[i]);
        outputFrame += k;
        done += k;
    }
}

void ModuleMixer::mixBlock(std::size_t frames) noexcept {
    std::fill_n(mix.begin(), 2 * frames, 0.0f);
    const bool advancing = running || masterGain > 0.0f;
    for (Voice* v : active) {
        if (v == nullptr) continue;
        if (advancing && v->playing && !v->busy && !v->ended)
            renderVoice(*v, frames);
        else
            recordIdle(*v);
    }
    if (!advancing) {
        std::fill(tail.begin(), tail.end(), 0.0f);
        tailCount = 0;
        return;
    }
    addTail(frames);
    const float target = running ? 1.0f : 0.0f;
    if (masterGain == 1.0f && target == 1.0f) return;
    const float step = 1.0f / static_cast<float>(rampFrames);
    for (std::size_t i = 0; i < frames; ++i) {
        masterGain = approach(masterGain, target, step);
        mix[2 * i] *= masterGain;
        mix[2 * i + 1] *= masterGain;
    }
}

static HistoryEntry& entryFor(std::vector<HistoryEntry>& history, std::uint64_t block,
                              std::uint64_t firstFrame) {
    HistoryEntry& e = history[block % history.size()];
    if (e.block != block) e = HistoryEntry{block, firstFrame, 0, 0.0f, 0.0f};
    return e;
}

void ModuleMixer::recordIdle(Voice& v) noexcept {
    entryFor(v.history, outputFrame / blockFrames, v.lastOutputEnd);
}

void ModuleMixer::renderVoice(Voice& v, std::size_t frames) noexcept {
    if (!v.decodeEnded && v.aheadCount < frames + rampFrames) refill(v);
    const std::size_t n = std::min(frames, v.aheadCount);
    HistoryEntry& e = entryFor(v.history, outputFrame / blockFrames, v.lastOutputEnd);
    if (n > 0 && v.jumpPending && v.jumpOutputFrame == refused) v.jumpOutputFrame = outputFrame;

    const float* src = v.ahead.data() + 2 * v.aheadStart;
    for (std::size_t i = 0; i < n; ++i) {
        e.peakLeft = std::max(e.peakLeft, std::fabs(src[2 * i]));
        e.peakRight = std::max(e.peakRight, std::fabs(src[2 * i + 1]));
    }
    if (v.volumeGain == v.volumeTarget && v.entryGain >= 1.0f && !v.decodeEnded) {
        const float gain = v.volumeGain;
        for (std::size_t i = 0; i < 2 * n; ++i) mix[i] += src[i] * gain;
    } else {
        const float step = 1.0f / static_cast<float>(rampFrames);
        for (std::size_t i = 0; i < n; ++i) {
            v.volumeGain = approach(v.volumeGain, v.volumeTarget, step);
            v.entryGain = std::min(1.0f, v.entryGain + step);
            float gain = v.volumeGain * v.entryGain;
            // The module's last frames fade out, so a song that stops mid-note does not click.
            if (v.decodeEnded)
                gain *= std::min(1.0f, static_cast<float>(v.aheadCount - i) / static_cast<float>(rampFrames));
            mix[2 * i] += src[2 * i] * gain;
            mix[2 * i + 1] += src[2 * i + 1] * gain;
        }
    }
    v.aheadStart += n;
    v.aheadCount -= n;
    v.lastOutputEnd += n;
    e.frames += static_cast<std::uint32_t>(n);
    if (v.decodeEnded && v.aheadCount == 0) {
        v.ended = true;
        v.playing = false;
        v.endOutputFrame = outputFrame + n;
    }
}

// Runs on whichever thread owns the voice's module: the output thread, or the main thread
// before the voice is attached and while it is `busy`.
void ModuleMixer::refill(Voice& v) noexcept {
    if (v.aheadStart > 0) {
        std::memmove(v.ahead.data(), v.ahead.data() + 2 * v.aheadStart, v.aheadCount * 2 * sizeof(float));
        v.aheadStart = 0;
    }
    const std::size_t want = v.ahead.size() / 2 - v.aheadCount;
    std::size_t got = 0;
    try {
        got = v.module->read_interleaved_stereo(sampleRate, want, v.ahead.data() + 2 * v.aheadCount);
    } catch (...) {
        got = 0;
    }
    v.aheadCount += got;
    if (got < want) v.decodeEnded = true;
}

void ModuleMixer::addTail(std::size_t frames) noexcept {
    const std::size_t n = std::min(frames, tailCount);
    for (std::size_t i = 0; i < n; ++i) {
        mix[2 * i] += tail[2 * tailRead];
        mix[2 * i + 1] += tail[2 * tailRead + 1];
        tail[2 * tailRead] = 0.0f;
        tail[2 * tailRead + 1] = 0.0f;
        tailRead = (tailRead + 1) % rampFrames;
    }
    tailCount -= n;
}

// ---- main thread ----

// Under the lock: the next frames the voice would have played, faded out, go to the tail, so
// that cutting the voice off leaves no step in the output.
void ModuleMixer::fadeIntoTail(Voice& v) {
    if (!running && masterGain == 0.0f) return;
    const std::size_t n = std::min(v.aheadCount, rampFrames);
    const float gain = v.volumeGain * v.entryGain;
    const float* src = v.ahead.data() + 2 * v.aheadStart;
    for (std::size_t i = 0; i < n; ++i) {
        const float fade = gain * static_cast<float>(n - i) / static_cast<float>(n + 1);
        const std::size_t at = (tailRead + i) % rampFrames;
        tail[2 * at] += src[2 * i] * fade;
        tail[2 * at + 1] += src[2 * i + 1] * fade;
    }
    tailCount = std::max(tailCount, n);
}

MusicHandle ModuleMixer::load(const std::uint8_t* data, std::size_t size) {
    if (data == nullptr || size == 0 || voices.size() >= maxModules) return 0;
    std::unique_ptr<Voice> v;
    try {
        v = std::make_unique<Voice>();
        const std::map<std::string, std::string> ctls{
            {"seek.sync_samples", "1"},
            {"play.at_end", "stop"},
            {"render.resampler.emulate_amiga", "0"},
        };
        v->module = std::make_unique<openmpt::module>(data, size, v->log, ctls);
        v->module->set_repeat_count(0);
        v->module->set_render_param(openmpt::module::RENDER_INTERPOLATIONFILTER_LENGTH, 8);
        v->module->set_render_param(openmpt::module::RENDER_VOLUMERAMPING_STRENGTH, -1);
        const double seconds = v->module->get_duration_seconds();
        // Without a finite length there is no byte position to show or seek to.
        if (!std::isfinite(seconds) || seconds < 0.0) return 0;
        v->length = static_cast<std::uint64_t>(std::llround(seconds * sampleRate));
        v->ahead.assign((4 * rampFrames + blockFrames) * 2, 0.0f);
        v->history.assign(historyBlocks, HistoryEntry{});
        voices.reserve(maxModules);
    } catch (...) {
        return 0;
    }
    // Decoding the first frames here also lets libopenmpt set itself up off the output thread.
    refill(*v);

    while (nextHandle == 0 || find(nextHandle) != nullptr) ++nextHandle;
    v->handle = nextHandle++;
    {
        std::lock_guard<std::mutex> guard(lock);
        *std::find(active.begin(), active.end(), nullptr) = v.get();
    }
    voices.push_back(std::move(v));
    return voices.back()->handle;
}

void ModuleMixer::unload(MusicHandle music) {
    const auto it = std::find_if(voices.begin(), voices.end(),
                                 [music](const auto& v) { return v->handle == music; });
    if (it == voices.end()) return;
    {
        std::lock_guard<std::mutex> guard(lock);
        Voice& v = **it;
        if (v.playing && !v.ended) fadeIntoTail(v);
        *std::find(active.begin(), active.end(), &v) = nullptr;
    }
    voices.erase(it);
}

void ModuleMixer::unloadAll() {
    while (!voices.empty()) unload(voices.back()->handle);
}

void ModuleMixer::setRunning(bool run) {
    std::lock_guard<std::mutex> guard(lock);
    running = run;
}

void ModuleMixer::setVolume(MusicHandle music, float volume) {
    Voice* v = find(music);
    if (v == nullptr) return;
    const float clamped = volume >= 0.0f ? std::min(volume, 1.0f) : 0.0f;  // NaN becomes 0
    std::lock_guard<std::mutex> guard(lock);
    v->volumeTarget = clamped;
    if (!v->playing) v->volumeGain = clamped;
}

void ModuleMixer::play(MusicHandle music) {
    Voice* v = find(music);
    if (v == nullptr) return;
    std::lock_guard<std::mutex> guard(lock);
    if (v->playing || v->ended) return;
    v->playing = true;
    v->started = true;
}

void ModuleMixer::pause(MusicHandle music) {
    Voice* v = find(music);
    if (v == nullptr) return;
    std::lock_guard<std::mutex> guard(lock);
    if (!v->playing || v->ended) return;
    fadeIntoTail(*v);
    v->playing = false;
    v->entryGain = 0.0f;
}

void ModuleMixer::seek(MusicHandle music, std::uint64_t frames) {
    Voice* v = find(music);
    if (v == nullptr) return;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (v->playing && !v->ended) fadeIntoTail(*v);
        v->busy = true;
    }
    // The output thread leaves a busy voice's module and look-ahead alone, so seeking (which
    // allocates and may take a while) happens outside the lock. libopenmpt takes a negative
    // target to the end of the song: the target is clamped to the module first.
    const double target = static_cast<double>(std::min(frames, v->length)) / sampleRate;
    double landed = target;
    try {
        landed = v->module->set_position_seconds(target);
    } catch (...) {
        landed = target;
    }
    const auto landedFrame = std::min(v->length, static_cast<std::uint64_t>(std::llround(std::max(0.0, landed) * sampleRate)));
    v->aheadStart = 0;
    v->aheadCount = 0;
    v->decodeEnded = false;
    refill(*v);

    std::lock_guard<std::mutex> guard(lock);
    v->busy = false;
    // A module that had played to its end stays stopped, now at its new place.
    if (v->ended) v->started = false;
    v->ended = false;
    v->lastOutputEnd = landedFrame;
    v->entryGain = 0.0f;
    v->jumpPending = true;
    v->jumpTarget = landedFrame;
    v->jumpOutputFrame = refused;
}

// Under the lock: the output frame at the listener's ear now. The latest render() call's first
// frame is heard `lastLatency` frames after the call, and the frames after it follow in real
// time, up to the end of what that call wrote.
std::uint64_t ModuleMixer::heardFrame() const {
    const auto elapsed = std::chrono::steady_clock::now() - lastCallTime;
    const auto elapsedFrames = static_cast<std::uint64_t>(
        std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count()) *
        sampleRate / 1000000);
    const std::uint64_t ahead = lastCallStart + std::min<std::uint64_t>(elapsedFrames, lastCallFrames);
    return ahead > lastLatency ? ahead - lastLatency : 0;
}

std::uint64_t ModuleMixer::positionLocked(Voice& v, std::uint64_t heard) {
    if (v.jumpPending) {
        if (v.jumpOutputFrame == refused || heard < v.jumpOutputFrame) return v.jumpTarget;
        v.jumpPending = false;
    }
    const std::uint64_t block = heard / blockFrames;
    const HistoryEntry& e = v.history[block % v.history.size()];
    std::uint64_t position = v.lastOutputEnd;
    if (e.block == block) position = e.firstFrame + std::min<std::uint64_t>(heard % blockFrames, e.frames);
    return std::min(position, v.length);
}

ChannelState ModuleMixer::state(MusicHandle music) {
    Voice* v = find(music);
    if (v == nullptr) return ChannelState::Stopped;
    std::lock_guard<std::mutex> guard(lock);
    if (!v->started) return ChannelState::Stopped;
    if (v->ended) return heardFrame() >= v->endOutputFrame ? ChannelState::Stopped : ChannelState::Playing;
    if (!v->playing || !running) return ChannelState::Paused;
    return ChannelState::Playing;
}

std::uint32_t ModuleMixer::level(MusicHandle music) {
    Voice* v = find(music);
    if (v == nullptr) return static_cast<std::uint32_t>(refused);
    std::lock_guard<std::mutex> guard(lock);
    const std::uint64_t heard = heardFrame();
    const std::uint64_t first = heard > levelFrames ? (heard - levelFrames) / blockFrames : 0;
    float left = 0.0f;
    float right = 0.0f;
    for (std::uint64_t block = first; block <= heard / blockFrames; ++block) {
        const HistoryEntry& e = v->history[block % v->history.size()];
        if (e.block != block) continue;
        left = std::max(left, e.peakLeft);
        right = std::max(right, e.peakRight);
    }
    return toLevel(left) | (toLevel(right) << 16);
}

std::uint64_t ModuleMixer::positionFrames(MusicHandle music) {
    Voice* v = find(music);
    if (v == nullptr) return refused;
    std::lock_guard<std::mutex> guard(lock);
    return positionLocked(*v, heardFrame());
}

std::uint64_t ModuleMixer::lengthFrames(MusicHandle music) {
    const Voice* v = find(music);
    return v == nullptr ? refused : v->length;
}
