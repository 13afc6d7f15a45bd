#pragma once
// Offline rendering of one module: the mixer that the player hears, driven as fast as it
// decodes instead of by a device. Used by the album export; main thread only.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// The message a module carries, lines split by '\n'; empty when it has none or the bytes are not
// a module. Its title is core/module_title.h's.
std::string moduleMessage(const std::uint8_t* data, std::size_t size);

// The module's length as the player plays it, in seconds; 0 when the bytes are not a module.
double moduleSeconds(const std::uint8_t* data, std::size_t size);

// Frames a render() call of the mixer gives at most. Float rounding in the mixer depends on how
// decoding and mixing are cut into calls (by one step of the 16-bit output at most), so a render
// equals another to the sample only when both are cut the same way.
inline constexpr std::size_t renderBlockFrames = 2048;

// Receives consecutive interleaved 16-bit stereo frames; returns false to stop the render.
using FrameSink = std::function<bool(const std::int16_t* frames, std::size_t count)>;

enum class RenderResult { Done, NotAModule, Stalled, Stopped };

// Plays the module from its start at full volume at `rate` Hz through the engine's mixer and
// hands every frame of its length (the length the player shows) to `sink`, in blocks of
// `renderBlockFrames`, the last one shorter. `lengthFrames` receives the length before the first block.
// Stalled: the decoder gave nothing for 10 s; Stopped: the sink said stop.
RenderResult renderModule(const std::uint8_t* data, std::size_t size, int rate,
                          std::uint64_t& lengthFrames, const FrameSink& sink);
