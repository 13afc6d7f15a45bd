#pragma once
// What a module sounds like when rendered directly by libopenmpt with the player's settings, and
// where that sound turns up in a capture of the real program's output.
#include "support/wav_analysis.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Mono (left + right) / 2 at 44100 Hz, full scale 1.0, `seconds` long from `startSeconds`.
std::vector<float> renderModule(const std::uint8_t* data, std::size_t size, double startSeconds, double seconds);
// The module's length in seconds.
double moduleSeconds(const std::uint8_t* data, std::size_t size);

// The same for the program's track `track` (0 to 7), from the executable's embedded modules;
// empty or 0 when it has none.
std::vector<float> trackReference(int track, double startSeconds, double seconds);
double trackSeconds(int track);

// The capture as mono at full scale 1.0, like renderModule's output.
std::vector<float> monoOf(const StereoCapture& capture);

struct Alignment {
    // alignReference: the capture frame that plays reference frame 0. locateInReference: the
    // reference frame that the capture window starts at. Meaningful when correlation is high.
    long offset = 0;
    // Normalised correlation of the best match, -1 to 1.
    double correlation = 0.0;
};

// Finds where the reference's loudest `window` frames between `skipSeconds` and `skipSeconds` +
// 2 s appear in the capture, trying every offset in [earliest, latest].
Alignment alignReference(const std::vector<float>& capture, const std::vector<float>& reference, long earliest,
                         long latest, double skipSeconds = 0.0, std::size_t window = 2048);

// Finds where the capture's `window` frames from `first` appear in the reference, trying every
// reference frame in [earliest, latest].
Alignment locateInReference(const std::vector<float>& capture, std::size_t first, const std::vector<float>& reference,
                            long earliest, long latest, std::size_t window = 2048);

struct Fit {
    // Least squares: capture ≈ gain × reference; 0 when the reference is silent there.
    double gain = 0.0;
    // Normalised correlation, -1 to 1; 0 when either side is silent.
    double correlation = 0.0;
};

// How the capture's `count` frames from `first` match the reference under the alignment.
Fit fitOver(const std::vector<float>& capture, const std::vector<float>& reference, long offset, std::size_t first,
            std::size_t count);
