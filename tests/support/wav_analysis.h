#pragma once
// Reading and measuring what SDL's disk audio driver wrote: raw interleaved signed 16-bit
// stereo at 44100 Hz.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct StereoCapture {
    std::vector<std::int16_t> samples;  // L, R, L, R, ...
    static constexpr int rate = 44100;

    static StereoCapture readRaw(const std::string& path);
    std::size_t frames() const { return samples.size() / 2; }
    double seconds() const { return static_cast<double>(frames()) / rate; }

    // Over frames [first, first + count), clipped to what was captured; channel 0 left, 1 right.
    double rms(std::size_t first, std::size_t count, int channel) const;
    int peak(std::size_t first, std::size_t count, int channel) const;
    // The first frame at or after `from` whose magnitude on either channel reaches `threshold`;
    // frames() when there is none.
    std::size_t firstAbove(int threshold, std::size_t from = 0) const;
    // How many frames from `from` on stay below `threshold` in magnitude on both channels.
    std::size_t quietLength(int threshold, std::size_t from) const;
    // The first frame at or after `from` that starts at least `minFrames` frames below
    // `threshold` on both channels; frames() when there is none.
    std::size_t firstQuiet(int threshold, std::size_t minFrames, std::size_t from = 0) const;
    // The largest sample-to-sample step on either channel over the range: clicks show up here.
    int largestStep(std::size_t first, std::size_t count) const;
};
