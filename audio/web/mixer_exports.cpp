// The mixer as the page's audio thread runs it: the same ModuleMixer and libopenmpt as the
// desktop's, in a WebAssembly instance of its own inside the AudioWorklet (mixer_processor.js
// drives these functions). There are no threads: render() decodes what it mixes.
//
// The mixer places the listener with a clock and the device's latency. Here the processor asks
// after each stretch it renders what that stretch ends on, so the latency is 0 and the clock
// moves a second on at every render: a query after render() reads the state at the end of what
// it wrote. The page puts that at the audio time it is heard.
#include "audio/module_mixer.h"

#include <emscripten.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

class RenderClock final : public Clock {
public:
    std::chrono::nanoseconds now() const override { return std::chrono::seconds(renders); }
    std::int64_t renders = 0;
};

RenderClock renderClock;
std::unique_ptr<ModuleMixer> mixer;
std::vector<std::int16_t> rendered;

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void mixerOpen(int rate) { mixer = std::make_unique<ModuleMixer>(rate, renderClock); }

// The module's bytes are copied by the mixer; the caller frees them.
EMSCRIPTEN_KEEPALIVE MusicHandle mixerLoad(const std::uint8_t* data, std::size_t size) { return mixer->load(data, size); }
EMSCRIPTEN_KEEPALIVE void mixerUnload(MusicHandle music) { mixer->unload(music); }
EMSCRIPTEN_KEEPALIVE void mixerSetRunning(int running) { mixer->setRunning(running != 0); }
EMSCRIPTEN_KEEPALIVE void mixerSetVolume(MusicHandle music, float volume) { mixer->setVolume(music, volume); }
EMSCRIPTEN_KEEPALIVE void mixerPlay(MusicHandle music) { mixer->play(music); }
EMSCRIPTEN_KEEPALIVE void mixerPause(MusicHandle music) { mixer->pause(music); }
// Gapless: `next` plays from the frame after `music`'s last; 0 cancels.
EMSCRIPTEN_KEEPALIVE void mixerFollow(MusicHandle music, MusicHandle next) { mixer->follow(music, next); }
// Frames as a double: exact far beyond any module's length.
EMSCRIPTEN_KEEPALIVE void mixerSeek(MusicHandle music, double frames) {
    mixer->seek(music, frames > 0.0 ? static_cast<std::uint64_t>(frames) : 0);
}

// Interleaved 16-bit stereo, valid until the next call.
EMSCRIPTEN_KEEPALIVE const std::int16_t* mixerRender(int frames) {
    rendered.resize(static_cast<std::size_t>(frames) * 2);
    mixer->render(rendered.data(), static_cast<std::size_t>(frames), 0);
    ++renderClock.renders;
    return rendered.data();
}

EMSCRIPTEN_KEEPALIVE int mixerState(MusicHandle music) { return static_cast<int>(mixer->state(music)); }
EMSCRIPTEN_KEEPALIVE std::uint32_t mixerLevel(MusicHandle music) { return mixer->level(music); }
// -1 for an unknown handle.
EMSCRIPTEN_KEEPALIVE double mixerPosition(MusicHandle music) {
    const std::uint64_t frames = mixer->positionFrames(music);
    return frames == output::unknown ? -1.0 : static_cast<double>(frames);
}
EMSCRIPTEN_KEEPALIVE double mixerLength(MusicHandle music) {
    const std::uint64_t frames = mixer->lengthFrames(music);
    return frames == output::unknown ? -1.0 : static_cast<double>(frames);
}

}  // extern "C"
