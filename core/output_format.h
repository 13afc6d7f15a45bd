#pragma once
// The format every position and length is counted in: 16-bit stereo at 44100 Hz, 4 bytes a frame,
// whatever rate the output device runs at. All ones stands for a value that is not known (no
// module, no engine); levels carry it truncated to 32 bits.
#include <algorithm>
#include <cstdint>

namespace output {

inline constexpr int rate = 44100;
inline constexpr std::uint64_t frameBytes = 4;
inline constexpr std::uint64_t unknown = ~std::uint64_t{0};

// Bytes of the format as whole microseconds, truncated; 0 for `unknown`. Saturates at the largest
// value instead of wrapping: no real track is that long, but a position must never come out
// negative or small.
inline std::int64_t microseconds(std::uint64_t bytes) {
    if (bytes == unknown) return 0;
    constexpr std::uint64_t perSecond = 1'000'000;
    constexpr auto perRate = static_cast<std::uint64_t>(rate);
    constexpr auto largest = static_cast<std::uint64_t>(INT64_MAX);
    const std::uint64_t frames = bytes / frameBytes;
    const std::uint64_t seconds = frames / perRate;
    if (seconds > largest / perSecond) return INT64_MAX;
    return static_cast<std::int64_t>(std::min(seconds * perSecond + frames % perRate * perSecond / perRate, largest));
}

// Frames at `frameRate` as bytes of the format, truncated to whole frames; `unknown` stays so.
inline std::uint64_t bytesFromFrames(std::uint64_t frames, int frameRate) {
    if (frames == unknown) return frames;
    return frames * static_cast<std::uint64_t>(rate) / static_cast<std::uint64_t>(frameRate) * frameBytes;
}

// Bytes of the format as frames at `frameRate`, truncated. Capped at 2^40 frames so that the
// product stays in range; anything that far is past every module.
inline std::uint64_t framesFromBytes(std::uint64_t bytes, int frameRate) {
    const std::uint64_t frames = std::min<std::uint64_t>(bytes / frameBytes, std::uint64_t{1} << 40);
    return frames * static_cast<std::uint64_t>(frameRate) / static_cast<std::uint64_t>(rate);
}

}  // namespace output
