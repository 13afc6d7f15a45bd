#pragma once
// A module rendered whole by libopenmpt with the player's settings, from its first frame until
// it stops, each sample scaled by `gain` and rounded to 16 bits as the mixer rounds: what a
// listener hears of the module at that volume when nothing cuts into it. The reference that
// what was played is held against.
#include "core/output_format.h"

#include <libopenmpt/libopenmpt.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <vector>

inline std::vector<std::int16_t> renderModule(const std::uint8_t* data, std::size_t size, float gain = 1.0f) {
    std::ostream quiet(nullptr);
    openmpt::module module(data, size, quiet, {{"play.at_end", "stop"}, {"render.resampler.emulate_amiga", "0"}});
    module.set_repeat_count(0);
    module.set_render_param(openmpt::module::RENDER_INTERPOLATIONFILTER_LENGTH, 8);
    module.set_render_param(openmpt::module::RENDER_VOLUMERAMPING_STRENGTH, -1);
    std::vector<std::int16_t> frames;
    std::vector<float> block(2 * 1024);
    while (const std::size_t got = module.read_interleaved_stereo(output::rate, 1024, block.data())) {
        for (std::size_t i = 0; i < 2 * got; ++i) {
            const float scaled = std::clamp(block[i] * gain * 32768.0f, -32768.0f, 32767.0f);
            frames.push_back(static_cast<std::int16_t>(static_cast<int>(scaled + 32768.5f) - 32768));
        }
    }
    return frames;
}
