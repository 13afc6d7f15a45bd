#pragma once
// A picture of a rendering's spectrum over time: a PNG whose columns are moments of the track
// and whose rows are frequencies from 30 Hz at the bottom to 20 kHz at the top on a logarithmic
// scale, brighter for louder (the loudest point white-yellow, 90 dB below it black).
#include <string>
#include <vector>

namespace albumcheck {

// Interleaved stereo at `sampleRate`, both channels summed; throws std::runtime_error when the
// file cannot be written or there is nothing to draw.
void writeSpectrogram(const std::string& path, const std::vector<float>& stereo, int sampleRate, int width = 1000,
                      int height = 300);

}  // namespace albumcheck
