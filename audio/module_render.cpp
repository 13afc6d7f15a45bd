#include "audio/module_render.h"

#include "audio/module_mixer.h"

#include <libopenmpt/libopenmpt.hpp>

#include <algorithm>
#include <chrono>
#include <ostream>
#include <vector>

namespace {

// What `read` takes from the module in `data`, or `fallback` when the bytes are not a module.
template <typename Value, typename Read>
Value fromModule(const std::uint8_t* data, std::size_t size, Value fallback, Read&& read) {
    try {
        std::ostream quiet(nullptr);
        openmpt::module module(data, size, quiet);
        return read(module);
    } catch (...) {
        return fallback;
    }
}

}  // namespace

std::string moduleMessage(const std::uint8_t* data, std::size_t size) {
    return fromModule(data, size, std::string(), [](openmpt::module& m) { return m.get_metadata("message"); });
}

double moduleSeconds(const std::uint8_t* data, std::size_t size) {
    return fromModule(data, size, 0.0, [](openmpt::module& m) { return m.get_duration_seconds(); });
}

RenderResult renderModule(const std::uint8_t* data, std::size_t size, int rate,
                          std::uint64_t& lengthFrames, const FrameSink& sink) {
    // Each block waits for the decoder to fill the look-ahead, so a block must stay well within
    // it (about 200 ms) for the wait to mean every frame of the block is decoded.
    constexpr std::size_t block = renderBlockFrames;
    ModuleMixer mixer(rate);
    const MusicHandle music = mixer.load(data, size);
    if (music == 0) return RenderResult::NotAModule;
    lengthFrames = mixer.lengthFrames(music);
    mixer.play(music);
    std::vector<std::int16_t> out(block * 2);
    for (std::uint64_t done = 0; done < lengthFrames;) {
        if (!mixer.awaitDecoded(std::chrono::seconds(10))) return RenderResult::Stalled;
        const auto frames = static_cast<std::size_t>(std::min<std::uint64_t>(block, lengthFrames - done));
        mixer.render(out.data(), frames, 0);
        if (!sink(out.data(), frames)) return RenderResult::Stopped;
        done += frames;
    }
    return RenderResult::Done;
}
