#include "audio/module_mixer.h"

#include <libopenmpt/libopenmpt.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <ostream>
#include <string>

namespace {

// Enough history to cover any device buffer: 2048 blocks of 64 frames, about 3 s at 44.1 kHz.
constexpr std::size_t historyBlocks = 2048;

struct HistoryEntry {
    std::uint64_t block = output::unknown;  // the output block this entry describes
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

// How often the decoder tops up look-aheads while anything plays: a fifth of their depth, so that
// at least four fifths stay decoded ahead and each wake decodes a fifth at once rather than a
// block or two (a wake costs more than the few blocks it would decode).
constexpr std::chrono::milliseconds decodePeriod{40};
// The most the decoder runs a module outside the lock at a time, so that the main thread never
// waits long for it to let go.
constexpr std::size_t decodeChunk = 1024;

struct ModuleMixer::Voice {
    MusicHandle handle = 0;
    std::ostream log{nullptr};  // libopenmpt reports into it, and it discards everything
    // Run by the decoder thread while attached, unless `busy`; by the main thread otherwise.
    std::unique_ptr<openmpt::module> module;
    std::uint64_t length = 0;  // frames; fixed at load

    // The look-ahead, a ring of `depthFrames`: `aheadCount` decoded frames from `aheadStart`,
    // not yet mixed. Its indices and `decodeEnded` change under the lock, or on the main thread
    // while it owns the module. The frames after the look-ahead belong to whoever runs the
    // module, who writes them outside the lock and then counts them in.
    std::vector<float> ahead;
    std::size_t aheadStart = 0;
    std::size_t aheadCount = 0;
    bool decodeEnded = false;

    // Under the lock.
    bool busy = false;      // the main thread is seeking: decoder and output leave the module be
    bool starved = false;   // the decoder fell behind: silent until `resumeFrames` are decoded
    bool started = false;   // played at least once
    bool playing = false;
    bool ended = false;     // every frame has been mixed
    std::uint64_t endOutputFrame = 0;
    float volumeTarget = 1.0f;
    float volumeGain = 1.0f;
    float entryGain = 1.0f;  // rises from 0 after a pause, a seek or a starved spell
    std::uint64_t lastOutputEnd = 0;  // module frame after the last one mixed
    // After a load or a seek the position reads `jumpTarget` until the new frames are heard.
    bool jumpPending = true;
    std::uint64_t jumpTarget = 0;
    std::uint64_t jumpOutputFrame = output::unknown;
    // The module that takes over at the frame after this one's last, and the output frame of
    // the block this voice was last mixed into (a follower is mixed once in the block it starts).
    Voice* follower = nullptr;
    std::uint64_t mixedAt = output::unknown;
    std::vector<HistoryEntry> history;
};

// Contiguous frames of a look-ahead.
struct ModuleMixer::Span {
    const float* data = nullptr;
    std::size_t frames = 0;
};

struct ModuleMixer::Decoded {
    std::size_t frames = 0;
    bool ended = false;  // the module stopped short: it is decoded to its end
};

ModuleMixer::ModuleMixer(int rate, const Clock& outputClock)
    : sampleRate(rate),
      clock(outputClock),
      rampFrames(static_cast<std::size_t>(std::max(32, rate / 172))),
      levelFrames(static_cast<std::size_t>(rate / 50)),
      depthFrames(static_cast<std::size_t>(std::max(rate / 5, 16 * static_cast<int>(blockFrames)))),
      resumeFrames(depthFrames / 4),
      tail(rampFrames * 2, 0.0f),
      decoder(threaded ? std::thread([this] { decodeLoop(); }) : std::thread()) {}

ModuleMixer::~ModuleMixer() {
    {
        std::lock_guard<std::mutex> guard(lock);
        quitting = true;
    }
    wakeDecoder.notify_one();
    if (decoder.joinable()) decoder.join();
}

ModuleMixer::Voice* ModuleMixer::find(MusicHandle music) const {
    for (const auto& v : voices)
        if (v->handle == music) return v.get();
    return nullptr;
}

// ---- output thread ----

void ModuleMixer::render(std::int16_t* out, std::size_t frames, std::size_t latencyFrames) noexcept {
    if constexpr (!threaded) topUp();
    const auto now = clock.now();
    std::unique_lock<std::mutex> guard(lock);
    lastCallStart = outputFrame;
    lastCallFrames = frames;
    lastLatency = latencyFrames;
    lastCallTime = now;
    std::size_t done = 0;
    while (done < frames) {
        const std::size_t k = std::min<std::size_t>(frames - done, blockFrames - outputFrame % blockFrames);
        mixBlock(k);
        for (std::size_t i = 0; i < 2 * k; ++i) out[2 * done + i] = toSample(mix[i]);
        outputFrame += k;
        done += k;
    }
    const bool awaited = renderWaiters > 0;
    guard.unlock();
    if (awaited) rendered.notify_all();
}

void ModuleMixer::mixBlock(std::size_t frames) noexcept {
    std::fill_n(mix.begin(), 2 * frames, 0.0f);
    const bool advancing = running || masterGain > 0.0f;
    for (Voice* v : active) {
        if (v == nullptr || v->mixedAt == outputFrame) continue;
        if (advancing && v->playing && !v->busy && !v->ended)
            renderVoice(*v, frames, 0);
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

void ModuleMixer::renderVoice(Voice& v, std::size_t frames, std::size_t offset) noexcept {
    v.mixedAt = outputFrame;
    if (v.starved) {
        if (v.aheadCount < resumeFrames && !v.decodeEnded) return recordIdle(v);
        v.starved = false;  // `entryGain` is 0: the voice fades back in
    }
    if (!v.decodeEnded && v.aheadCount < frames + rampFrames) {
        // The decoder is late. What was about to play fades out, and the voice holds its place.
        fadeIntoTail(v);
        v.starved = true;
        v.entryGain = 0.0f;
        return recordIdle(v);
    }
    const std::size_t n = std::min(frames, v.aheadCount);
    HistoryEntry& e = entryFor(v.history, outputFrame / blockFrames, v.lastOutputEnd);
    if (n > 0 && v.jumpPending && v.jumpOutputFrame == output::unknown) v.jumpOutputFrame = outputFrame + offset;

    const bool steady = v.volumeGain == v.volumeTarget && v.entryGain >= 1.0f && !v.decodeEnded;
    const float step = 1.0f / static_cast<float>(rampFrames);
    float* out = mix.data() + 2 * offset;
    std::size_t i = 0;  // frames of the block mixed so far
    for (const Span& span : aheadSpans(v, n)) {
        const float* src = span.data;
        for (std::size_t k = 0; k < span.frames; ++k) {
            e.peakLeft = std::max(e.peakLeft, std::fabs(src[2 * k]));
            e.peakRight = std::max(e.peakRight, std::fabs(src[2 * k + 1]));
        }
        if (steady) {
            const float gain = v.volumeGain;
            for (std::size_t k = 0; k < 2 * span.frames; ++k) out[k] += src[k] * gain;
        } else {
            for (std::size_t k = 0; k < span.frames; ++k, ++i) {
                v.volumeGain = approach(v.volumeGain, v.volumeTarget, step);
                v.entryGain = std::min(1.0f, v.entryGain + step);
                float gain = v.volumeGain * v.entryGain;
                // The module's last frames fade out, so a song that stops mid-note does not click.
                if (v.decodeEnded)
                    gain *= std::min(1.0f, static_cast<float>(v.aheadCount - i) / static_cast<float>(rampFrames));
                out[2 * k] += src[2 * k] * gain;
                out[2 * k + 1] += src[2 * k + 1] * gain;
            }
        }
        out += 2 * span.frames;
    }
    v.aheadStart = (v.aheadStart + n) % depthFrames;
    v.aheadCount -= n;
    v.lastOutputEnd += n;
    e.frames += static_cast<std::uint32_t>(n);
    if (v.decodeEnded && v.aheadCount == 0) {
        v.ended = true;
        v.playing = false;
        v.endOutputFrame = outputFrame + offset + n;
        handOver(v, frames - n, offset + n);
    }
}

// Under the lock, as `v` plays its last frame: its follower, if it has one that stands at its
// start, plays from the very next frame, at full gain, in the rest of the block.
void ModuleMixer::handOver(Voice& v, std::size_t frames, std::size_t offset) noexcept {
    Voice* next = v.follower;
    v.follower = nullptr;
    if (next == nullptr || next->busy || next->started || next->ended) return;
    next->playing = true;
    next->started = true;
    next->entryGain = 1.0f;
    next->volumeGain = next->volumeTarget;
    next->mixedAt = outputFrame;  // begun in this block: not mixed again when the loop reaches it
    if (frames > 0)
        renderVoice(*next, frames, offset);
    else
        recordIdle(*next);
}

// Under the lock: the first `frames` of the look-ahead, in at most two pieces.
std::array<ModuleMixer::Span, 2> ModuleMixer::aheadSpans(const Voice& v, std::size_t frames) const noexcept {
    const float* base = v.ahead.data();
    const std::size_t first = std::min(frames, depthFrames - v.aheadStart);
    return {Span{base + 2 * v.aheadStart, first}, Span{base, frames - first}};
}

// ---- decoder thread ----

// Run by whoever owns the voice's module, outside the lock: decodes up to `frames` into the ring
// from its frame `from`, past the look-ahead, and leaves counting them in to the caller.
ModuleMixer::Decoded ModuleMixer::decode(Voice& v, std::size_t from, std::size_t frames) noexcept {
    Decoded d;
    while (d.frames < frames) {
        const std::size_t at = (from + d.frames) % depthFrames;
        const std::size_t want = std::min(frames - d.frames, depthFrames - at);
        std::size_t got = 0;
        try {
            got = v.module->read_interleaved_stereo(sampleRate, want, v.ahead.data() + 2 * at);
        } catch (...) {
            got = 0;
        }
        d.frames += got;
        if (got < want) {
            d.ended = true;
            break;
        }
    }
    return d;
}

// Main thread, owning the module: the look-ahead starts afresh with enough frames to play at
// once, before the decoder gets to it.
void ModuleMixer::prefill(Voice& v) noexcept {
    const Decoded d = decode(v, 0, depthFrames / 2);
    v.aheadStart = 0;
    v.aheadCount = d.frames;
    v.decodeEnded = d.ended;
}

// Under the lock: the attached module with the emptiest look-ahead that has room for a block.
ModuleMixer::Voice* ModuleMixer::nextToDecode() const noexcept {
    Voice* best = nullptr;
    for (Voice* v : active) {
        if (v == nullptr || v->busy || v->decodeEnded || depthFrames - v->aheadCount < blockFrames) continue;
        if (best == nullptr || v->aheadCount < best->aheadCount) best = v;
    }
    return best;
}

// Under the lock: some module is being mixed, so its look-ahead drains without telling anyone;
// or one decoded to its end is playing out and the module to follow it will start on the output
// thread, which tells no one either.
bool ModuleMixer::anyConsuming() const noexcept {
    if (!running) return false;
    for (const Voice* v : active)
        if (v != nullptr && v->playing && !v->ended && !v->busy && (!v->decodeEnded || v->follower != nullptr)) return true;
    return false;
}

// Under the lock (held by `guard`): decodes the next chunk of `v` outside it and counts it in.
void ModuleMixer::decodeNext(std::unique_lock<std::mutex>& guard, Voice& v) {
    const std::size_t from = (v.aheadStart + v.aheadCount) % depthFrames;
    const std::size_t frames = std::min(decodeChunk, depthFrames - v.aheadCount);
    decoding = &v;
    guard.unlock();
    const Decoded d = decode(v, from, frames);
    guard.lock();
    v.aheadCount += d.frames;
    v.decodeEnded = d.ended;
    decoding = nullptr;
    decoderDone.notify_all();
}

// The decoder thread. It tops up look-aheads a chunk at a time, holding the lock only to pick
// a module and to count the new frames in, and sleeps while nothing plays.
void ModuleMixer::decodeLoop() {
    std::unique_lock<std::mutex> guard(lock);
    while (!quitting) {
        if (Voice* v = nextToDecode())
            decodeNext(guard, *v);
        else if (anyConsuming())
            wakeDecoder.wait_for(guard, decodePeriod);
        else
            wakeDecoder.wait(guard);
    }
}

// Without threads, on the output's own thread: every look-ahead filled before the mix.
void ModuleMixer::topUp() noexcept {
    std::unique_lock<std::mutex> guard(lock);
    while (Voice* v = nextToDecode()) decodeNext(guard, *v);
}

// Main thread, under the lock (held by `guard`), with `v` detached or busy: returns once the
// decoder is not running it, which is at most one chunk away.
void ModuleMixer::releaseFromDecoder(std::unique_lock<std::mutex>& guard, const Voice& v) {
    decoderDone.wait(guard, [&] { return decoding != &v; });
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

// Under the lock, on the output or the main thread: the next frames the voice would have
// played, faded out, go to the tail, so that cutting the voice off leaves no step in the output.
// A starved voice has faded out already.
void ModuleMixer::fadeIntoTail(Voice& v) noexcept {
    if ((!running && masterGain == 0.0f) || v.starved) return;
    const std::size_t n = std::min(v.aheadCount, rampFrames);
    const float gain = v.volumeGain * v.entryGain;
    std::size_t i = 0;
    for (const Span& span : aheadSpans(v, n)) {
        for (std::size_t k = 0; k < span.frames; ++k, ++i) {
            const float fade = gain * static_cast<float>(n - i) / static_cast<float>(n + 1);
            const std::size_t at = (tailRead + i) % rampFrames;
            tail[2 * at] += span.data[2 * k] * fade;
            tail[2 * at + 1] += span.data[2 * k + 1] * fade;
        }
    }
    tailCount = std::max(tailCount, n);
}

// ---- main thread ----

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
        v->ahead.assign(depthFrames * 2, 0.0f);
        v->history.assign(historyBlocks, HistoryEntry{});
        voices.reserve(maxModules);
    } catch (...) {
        return 0;
    }
    prefill(*v);

    while (nextHandle == 0 || find(nextHandle) != nullptr) ++nextHandle;
    v->handle = nextHandle++;
    {
        std::lock_guard<std::mutex> guard(lock);
        *std::find(active.begin(), active.end(), nullptr) = v.get();
        wakeDecoder.notify_one();
    }
    voices.push_back(std::move(v));
    return voices.back()->handle;
}

void ModuleMixer::unload(MusicHandle music) {
    const auto it = std::find_if(voices.begin(), voices.end(),
                                 [music](const auto& v) { return v->handle == music; });
    if (it == voices.end()) return;
    {
        std::unique_lock<std::mutex> guard(lock);
        Voice& v = **it;
        if (v.playing && !v.ended) fadeIntoTail(v);
        *std::find(active.begin(), active.end(), &v) = nullptr;
        for (Voice* other : active)
            if (other != nullptr && other->follower == &v) other->follower = nullptr;
        releaseFromDecoder(guard, v);
    }
    voices.erase(it);
}

void ModuleMixer::unloadAll() {
    while (!voices.empty()) unload(voices.back()->handle);
}

void ModuleMixer::setRunning(bool run) {
    std::lock_guard<std::mutex> guard(lock);
    running = run;
    wakeDecoder.notify_one();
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
    wakeDecoder.notify_one();
}

void ModuleMixer::follow(MusicHandle music, MusicHandle next) {
    Voice* v = find(music);
    if (v == nullptr) return;
    Voice* after = next == music ? nullptr : find(next);
    std::lock_guard<std::mutex> guard(lock);
    v->follower = after;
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
        std::unique_lock<std::mutex> guard(lock);
        if (v->playing && !v->ended) fadeIntoTail(*v);
        v->busy = true;
        releaseFromDecoder(guard, *v);
    }
    // The decoder and the output thread leave a busy voice's module and look-ahead alone, so
    // seeking (which allocates and may take a while) happens outside the lock. libopenmpt takes
    // a negative target to the end of the song: the target is clamped to the module first.
    const double target = static_cast<double>(std::min(frames, v->length)) / sampleRate;
    double landed = target;
    try {
        landed = v->module->set_position_seconds(target);
    } catch (...) {
        landed = target;
    }
    const auto landedFrame = std::min(v->length, static_cast<std::uint64_t>(std::llround(std::max(0.0, landed) * sampleRate)));
    prefill(*v);

    std::lock_guard<std::mutex> guard(lock);
    v->busy = false;
    v->starved = false;
    // A module that had played to its end stays stopped, now at its new place.
    if (v->ended) v->started = false;
    v->ended = false;
    v->lastOutputEnd = landedFrame;
    v->entryGain = 0.0f;
    v->jumpPending = true;
    v->jumpTarget = landedFrame;
    v->jumpOutputFrame = output::unknown;
    wakeDecoder.notify_one();
}

bool ModuleMixer::awaitDecoded(std::chrono::milliseconds limit) {
    if constexpr (!threaded) {
        topUp();
        return true;
    }
    std::unique_lock<std::mutex> guard(lock);
    wakeDecoder.notify_one();
    return decoderDone.wait_for(guard, limit, [this] { return nextToDecode() == nullptr; });
}

std::uint64_t ModuleMixer::renderedFrames() {
    std::lock_guard<std::mutex> guard(lock);
    return outputFrame;
}

bool ModuleMixer::awaitRendered(std::uint64_t frame, std::chrono::milliseconds limit) {
    // Without threads the output renders between calls of the main thread, never during one.
    if constexpr (!threaded) return renderedFrames() >= frame;
    std::unique_lock<std::mutex> guard(lock);
    ++renderWaiters;
    const bool reached = rendered.wait_for(guard, limit, [&] { return outputFrame >= frame; });
    --renderWaiters;
    return reached;
}

// Under the lock: the output frame at the listener's ear now. The latest render() call's first
// frame is heard `lastLatency` frames after the call, and the frames after it follow in real
// time, up to the end of what that call wrote.
std::uint64_t ModuleMixer::heardFrame() const {
    const auto elapsed = clock.now() - lastCallTime;
    const auto elapsedFrames = static_cast<std::uint64_t>(
        std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count()) *
        sampleRate / 1000000);
    const std::uint64_t ahead = lastCallStart + std::min<std::uint64_t>(elapsedFrames, lastCallFrames);
    return ahead > lastLatency ? ahead - lastLatency : 0;
}

std::uint64_t ModuleMixer::positionLocked(Voice& v, std::uint64_t heard) {
    if (v.jumpPending) {
        if (v.jumpOutputFrame == output::unknown || heard < v.jumpOutputFrame) return v.jumpTarget;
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
    if (v == nullptr) return static_cast<std::uint32_t>(output::unknown);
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
    if (v == nullptr) return output::unknown;
    std::lock_guard<std::mutex> guard(lock);
    return positionLocked(*v, heardFrame());
}

std::uint64_t ModuleMixer::lengthFrames(MusicHandle music) {
    const Voice* v = find(music);
    return v == nullptr ? output::unknown : v->length;
}
