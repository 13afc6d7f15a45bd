/*
 * Takes a track's composed module to finished file bytes by writing it several times over.
 * Unplayed instruments and samples go first, then the module is written repeatedly while samples
 * are cut to 8 bits until it fits. That version is rendered and measured at the reference mix, and
 * the measurement sets the final mix volume. The sizing must precede the rendering, so that the
 * loudness measured belongs to the samples that are shipped.
 */
#include "generate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "album_check.h"

namespace album {
namespace {

constexpr int referenceMix = 48;
constexpr size_t largestFile = it::largestModuleBytes - 1024;   // a margin under what a module may take
constexpr double targetLufs = -16.0;
constexpr double peakCeilingDb = -1.4;

// Leaves out the instruments no note plays (a kit's ride in a song that never rides) and the
// samples only they held, renumbering the notes and the keyboards.
void dropUnplayed(it::Module& module) {
    // Holds a played flag at first, then the new 1-based number; 0 means none or dropped. With
    // three instruments and notes on 1 and 3 it ends as 0, 1, 0, 2.
    std::vector<int> instrumentNumber(module.instruments.size() + 1, 0);
    for (const auto& p : module.patterns)
        for (const auto& c : p.cells)
            if (c.instrument > 0 && static_cast<size_t>(c.instrument) < instrumentNumber.size()) instrumentNumber[static_cast<size_t>(c.instrument)] = 1;
    std::vector<it::Instrument> instruments;
    std::vector<bool> heard(module.samples.size() + 1, false);
    for (size_t i = 1; i < instrumentNumber.size(); ++i) {
        if (!instrumentNumber[i]) continue;
        instruments.push_back(std::move(module.instruments[i - 1]));
        instrumentNumber[i] = static_cast<int>(instruments.size());
        for (const auto& key : instruments.back().keyboard)
            if (key.sample < heard.size()) heard[key.sample] = true;
    }
    // Slot 0 stays 0, so keys without a sample keep none.
    std::vector<std::uint8_t> sampleNumber(module.samples.size() + 1, 0);
    std::vector<it::Sample> samples;
    for (size_t s = 1; s < heard.size(); ++s)
        if (heard[s]) {
            samples.push_back(std::move(module.samples[s - 1]));
            sampleNumber[s] = static_cast<std::uint8_t>(samples.size());
        }
    for (auto& instrument : instruments)
        for (auto& key : instrument.keyboard) key.sample = key.sample < sampleNumber.size() ? sampleNumber[key.sample] : 0;
    for (auto& p : module.patterns)
        for (auto& c : p.cells)
            if (c.instrument > 0) c.instrument = static_cast<size_t>(c.instrument) < instrumentNumber.size() ? instrumentNumber[static_cast<size_t>(c.instrument)] : 0;
    module.instruments = std::move(instruments);
    module.samples = std::move(samples);
}

}  // namespace

std::vector<std::uint8_t> generate(const Track& track, std::ostream* log) {
    it::Module module = track.compose().module;
    dropUnplayed(module);
    module.mixVolume = referenceMix;
    // Samples are 16-bit while the file allows; past that the largest ones drop to 8 bits.
    while (it::writeModule(module).size() > largestFile) {
        // Each pass turns one 16-bit sample to 8 bits, the first of equals, so the loop ends by
        // fitting or by throwing.
        it::Sample* largest = nullptr;
        for (auto& s : module.samples)
            if (s.sixteenBit && (!largest || s.data.size() > largest->data.size())) largest = &s;
        if (!largest) throw std::runtime_error(track.title + ": too large even with 8-bit samples");
        largest->sixteenBit = false;
    }
    const auto rendering = albumcheck::render(it::writeModule(module));
    const auto f = albumcheck::measure(rendering.stereo, albumcheck::rate);
    // The smaller gain wins. At -20 LUFS and a -3 dB peak, loudness asks for +4 dB but the ceiling
    // allows 1.6, giving 48 * 1.202 = 57.7, floored to 57 so that rounding never raises the peak.
    const double gainDb = std::min(targetLufs - f.lufs, peakCeilingDb - f.peakDb);
    const int mix = static_cast<int>(std::floor(referenceMix * std::pow(10.0, gainDb / 20)));
    // writeModule would accept 0, which is why it is refused here.
    if (mix < 1 || mix > 128) throw std::runtime_error(track.title + ": would need a mix volume of " + std::to_string(mix));
    module.mixVolume = mix;
    if (log) {
        char line[160];
        std::snprintf(line, sizeof line, "%-20s at mix %d: %6.2f LUFS, peak %6.2f dB; mix %d\n", track.title.c_str(),
                      referenceMix, f.lufs, f.peakDb, mix);
        *log << line;
    }
    // The mix volume is a single header byte, so the size found above still holds.
    return it::writeModule(module);
}

}  // namespace album
