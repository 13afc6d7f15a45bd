#pragma once
// The mixer under the module engine: loaded modules decoded by libopenmpt, mixed into 16-bit
// stereo for whatever drives the output (SDL's audio callback or the silent clock's thread).
//
// Thread contract. render() runs on the output thread, one call at a time; every other public
// member runs on the main thread. The mixer's own decoder thread keeps each loaded module's
// look-ahead of decoded frames full, `depthFrames` (about 200 ms) deep. The three share state
// only under `lock`, which none holds for longer than a handover of a few fields: libopenmpt
// runs outside it, on the decoder thread for an attached module, and on the main thread while
// it builds a module, seeks one the decoder has let go of (`busy`), or destroys one it has
// detached. render() only mixes decoded frames: it calls no libopenmpt, never allocates and
// waits for nothing but the lock.
//
// Clicks. Every jump in the signal is smoothed over `rampFrames` (about 6 ms): volume changes
// glide, and a module that is paused, seeked, unloaded or reaches its end fades out from its
// look-ahead while whatever follows fades in. A module whose decoder falls behind does the
// same: it fades out, holds its position in silence, and fades back in once a quarter of the
// look-ahead is decoded again; that is never taken for its end. Stopping and starting the
// output glide the master gain; a stopped output holds every module where it stands.
//
// Position and levels describe what is being heard: each output block records which module
// frames it carried and their peaks, and a query looks up the block playing now, allowing for
// the device's buffer. The time between output calls is read from the clock handed in.
//
// A web page without cross-origin isolation has no shared memory and so no threads: there the
// mixer runs in the page's AudioWorklet and has no decoder thread; render() tops the
// look-aheads up itself before it mixes, and nothing waits for anything.
#include "audio/clock.h"
#include "audio/module_engine.h"
#include "core/output_format.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class ModuleMixer {
public:
    static constexpr std::size_t maxModules = 16;
    static constexpr std::size_t blockFrames = 64;
#if defined(__EMSCRIPTEN__) || defined(ORVANTA_PAGE_AUDIO)
    static constexpr bool threaded = false;
#else
    static constexpr bool threaded = true;
#endif

    // `rate` in frames a second, of both the mix and module positions. `clock` outlives the mixer.
    explicit ModuleMixer(int rate, const Clock& clock = steadyClock());
    ~ModuleMixer();
    ModuleMixer(const ModuleMixer&) = delete;
    ModuleMixer& operator=(const ModuleMixer&) = delete;

    int rate() const { return sampleRate; }

    // Output thread. Writes `frames` interleaved stereo frames. `latencyFrames` is how much of
    // the device's buffering lies between this call and the ear: the start of `out` is heard
    // that many frames after the call.
    void render(std::int16_t* out, std::size_t frames, std::size_t latencyFrames) noexcept;

    // Main thread. Builds a module from the bytes (copied; the caller may free them after the
    // call). 0 when they are not a playable module or `maxModules` are already loaded.
    MusicHandle load(const std::uint8_t* data, std::size_t size);
    void unload(MusicHandle music);
    void unloadAll();

    // Stops or restarts the whole output; a stopped output is silent and holds every module.
    void setRunning(bool running);
    void setVolume(MusicHandle music, float volume);
    void play(MusicHandle music);
    void pause(MusicHandle music);
    // Gapless: once `music` has played its last frame, `next` (loaded, never played) plays from
    // the frame after it, with nothing faded or left out between the two. 0 or an unknown
    // handle cancels; unloading either cancels too.
    void follow(MusicHandle music, MusicHandle next);
    // Lands on the start of the row at or after `frames`, clamped to the module.
    void seek(MusicHandle music, std::uint64_t frames);

    // Wakes the decoder and waits until every loaded module's look-ahead is full or decoded to
    // its end; false when `limit` passes first. Only an output that runs faster than real time
    // (a test, a benchmark) needs it to hear every frame.
    bool awaitDecoded(std::chrono::milliseconds limit);

    // Output frames rendered since construction.
    std::uint64_t renderedFrames();
    // Waits until render() has written up to output frame `frame`; false when `limit` passes
    // first. A device is done with a frame once it asks for the buffer after it.
    bool awaitRendered(std::uint64_t frame, std::chrono::milliseconds limit);

    ChannelState state(MusicHandle music);
    // Peaks of the last 20 ms heard, before the volume: left in the low 16 bits, right in the
    // high, each 0..32768; output::unknown (truncated) for an unknown handle.
    std::uint32_t level(MusicHandle music);
    // Frames at `rate()`; output::unknown for an unknown handle.
    std::uint64_t positionFrames(MusicHandle music);
    std::uint64_t lengthFrames(MusicHandle music);

private:
    struct Voice;
    struct Span;
    struct Decoded;

    Voice* find(MusicHandle music) const;
    std::uint64_t heardFrame() const;
    void mixBlock(std::size_t frames) noexcept;
    void renderVoice(Voice& v, std::size_t frames, std::size_t offset) noexcept;
    void handOver(Voice& v, std::size_t frames, std::size_t offset) noexcept;
    void recordIdle(Voice& v) noexcept;
    std::array<Span, 2> aheadSpans(const Voice& v, std::size_t frames) const noexcept;
    Decoded decode(Voice& v, std::size_t from, std::size_t frames) noexcept;
    void prefill(Voice& v) noexcept;
    Voice* nextToDecode() const noexcept;
    bool anyConsuming() const noexcept;
    void decodeLoop();
    void decodeNext(std::unique_lock<std::mutex>& guard, Voice& v);
    void topUp() noexcept;
    void releaseFromDecoder(std::unique_lock<std::mutex>& guard, const Voice& v);
    void fadeIntoTail(Voice& v) noexcept;
    void addTail(std::size_t frames) noexcept;
    std::uint64_t positionLocked(Voice& v, std::uint64_t heard);

    const int sampleRate;
    const Clock& clock;
    const std::size_t rampFrames;    // length of every fade
    const std::size_t levelFrames;   // 20 ms
    const std::size_t depthFrames;   // the look-ahead each module keeps decoded, about 200 ms
    const std::size_t resumeFrames;  // decoded frames a starved module waits for

    // Main thread only: every loaded module, and the next handle to give out.
    std::vector<std::unique_ptr<Voice>> voices;
    MusicHandle nextHandle = 1;

    std::mutex lock;
    // Under `lock`:
    std::array<Voice*, maxModules> active{};
    bool running = true;
    float masterGain = 1.0f;
    std::uint64_t outputFrame = 0;         // frames rendered since construction
    std::uint64_t lastCallStart = 0;       // first frame of the latest render() call
    std::size_t lastCallFrames = 0;
    std::size_t lastLatency = 0;
    std::chrono::nanoseconds lastCallTime{};  // on `clock`
    std::vector<float> tail;               // faded-out frames still to be mixed, a ring
    std::size_t tailRead = 0;
    std::size_t tailCount = 0;
    std::array<float, blockFrames * 2> mix{};
    Voice* decoding = nullptr;             // the module the decoder is running outside the lock
    bool quitting = false;
    std::condition_variable wakeDecoder;   // work for the decoder, or time to quit
    std::condition_variable decoderDone;   // the decoder let go of `decoding`
    int renderWaiters = 0;                 // main-thread callers in awaitRendered
    std::condition_variable rendered;      // render() wrote more frames while someone waits

    std::thread decoder;  // last: starts once everything above exists; none without threads
};
