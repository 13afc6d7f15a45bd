#include "generate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "album_check.h"

namespace album {
namespace {

constexpr int referenceMix = 48;
constexpr size_t largestFile = 84500;   // a margin under the 85,090 bytes a module may take
constexpr double targetLufs = -16.0;
constexpr double peakCeilingDb = -1.4;

}  // namespace

std::vector<std::uint8_t> generate(const Track& track, std::ostream* log) {
    it::Module module = track.compose().module;
    module.mixVolume = referenceMix;
    // Samples are 16-bit while the file allows; past that the largest ones drop to 8 bits.
    while (it::writeModule(module).size() > largestFile) {
        it::Sample* largest = nullptr;
        for (auto& s : module.samples)
            if (s.sixteenBit && (!largest || s.data.size() > largest->data.size())) largest = &s;
        if (!largest) throw std::runtime_error(track.title + ": too large even with 8-bit samples");
        largest->sixteenBit = false;
    }
    const auto rendering = albumcheck::render(it::writeModule(module));
    const auto f = albumcheck::measure(rendering.stereo, albumcheck::rate);
    const double gainDb = std::min(targetLufs - f.lufs, peakCeilingDb - f.peakDb);
    const int mix = static_cast<int>(std::floor(referenceMix * std::pow(10.0, gainDb / 20)));
    if (mix < 1 || mix > 128) throw std::runtime_error(track.title + ": would need a mix volume of " + std::to_string(mix));
    module.mixVolume = mix;
    if (log) {
        char line[160];
        std::snprintf(line, sizeof line, "%-20s at mix %d: %6.2f LUFS, peak %6.2f dB; mix %d\n", track.title.c_str(),
                      referenceMix, f.lufs, f.peakDb, mix);
        *log << line;
    }
    return it::writeModule(module);
}

}  // namespace album
