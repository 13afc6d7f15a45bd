/*
 * Decodes a raw capture and measures loudness, peaks, silences and jumps in it. Positions are in
 * frames: frame f has its left sample at index 2f and its right at 2f + 1. Ranges are cut to the
 * capture's end, and a search that finds nothing returns frames().
 */
#include "support/wav_analysis.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

StereoCapture StereoCapture::readRaw(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    StereoCapture c;
    // Drops an incomplete last frame: 10 bytes give 10 / 4 * 2 = 4 samples, two whole frames.
    c.samples.resize(bytes.size() / 4 * 2);
    for (std::size_t i = 0; i < c.samples.size(); ++i) {
        // Made unsigned first, since a negative char would sign-extend over the high byte. FF FF
        // becomes 65535, then -1.
        const auto lo = static_cast<std::uint8_t>(bytes[i * 2]);
        const auto hi = static_cast<std::uint8_t>(bytes[i * 2 + 1]);
        c.samples[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | (hi << 8)));
    }
    return c;
}

double StereoCapture::rms(std::size_t first, std::size_t count, int channel) const {
    const std::size_t end = std::min(frames(), first + count);
    // Also keeps the division below from a zero count.
    if (first >= end) return 0.0;
    double sum = 0.0;
    for (std::size_t f = first; f < end; ++f) {
        const double s = samples[f * 2 + channel];
        sum += s * s;
    }
    return std::sqrt(sum / static_cast<double>(end - first));
}

int StereoCapture::peak(std::size_t first, std::size_t count, int channel) const {
    const std::size_t end = std::min(frames(), first + count);
    int best = 0;
    for (std::size_t f = first; f < end; ++f) best = std::max(best, std::abs(int{samples[f * 2 + channel]}));
    return best;
}

std::size_t StereoCapture::firstAbove(int threshold, std::size_t from) const {
    for (std::size_t f = from; f < frames(); ++f)
        if (std::abs(int{samples[f * 2]}) >= threshold || std::abs(int{samples[f * 2 + 1]}) >= threshold)
            return f;
    return frames();
}

std::size_t StereoCapture::quietLength(int threshold, std::size_t from) const {
    std::size_t f = from;
    while (f < frames() && std::abs(int{samples[f * 2]}) < threshold && std::abs(int{samples[f * 2 + 1]}) < threshold)
        ++f;
    return f - std::min(from, f);
}

std::size_t StereoCapture::firstQuiet(int threshold, std::size_t minFrames, std::size_t from) const {
    for (std::size_t f = from; f < frames();) {
        const std::size_t run = quietLength(threshold, f);
        if (run >= minFrames) return f;
        // f + run is the loud frame that ended the run, so the search resumes after it. A run of
        // 10 from frame 100 continues at 111.
        f += run + 1;
    }
    return frames();
}

int StereoCapture::largestStep(std::size_t first, std::size_t count) const {
    const std::size_t end = std::min(frames(), first + count);
    int best = 0;
    // Starts one frame in, so both samples of a step lie inside the range.
    for (std::size_t f = first + 1; f < end; ++f)
        for (int ch = 0; ch < 2; ++ch)
            best = std::max(best, std::abs(int{samples[f * 2 + ch]} - int{samples[(f - 1) * 2 + ch]}));
    return best;
}
