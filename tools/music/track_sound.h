#pragma once
// How a track's lead sounds inside its notes and where the track stands in the stereo field:
// the lead's treble moving through its held notes (the lead rendered alone), the sidebands its
// sample loops add to the harmonics, the treble and the body across the field, the plain RMS
// balance and the side the lead stands on.
#include <cstdint>
#include <string>
#include <vector>

#include "album_check.h"
#include "album_writing.h"
#include "track_character.h"

namespace albumcheck {

struct Sound {
    int heldNotes = 0;              // lead notes of 400 ms or more
    double brightnessMove = 0;      // dB: median over held notes of how far the share of energy above
                                    // 2.5 kHz moves between 40 and 400 ms after the onset
    double sidebands = -120;        // dB: the loudest lead loop's energy between its harmonics against
                                    // the harmonics
    double stage = 0;               // dB: treble (> 4 kHz) left minus right, less the body's (120 Hz-1 kHz)
    double rmsBalance = 0;          // dB: left minus right, plain RMS over the track
    double leadSide = 0;            // dB: the lead alone, left minus right
    std::vector<std::string> floorsMissed;
};

// `mix` is the full rendering; the lead's channels are rendered again on their own.
Sound soundOf(const std::vector<std::uint8_t>& module, const Rendering& mix, const Content& content, const Writing& writing);

// Energy of a loop played over and over between its harmonics, against the harmonics, in dB
// (-120 at least). `cycles` is how many periods of its pitch the loop holds; lines between the
// harmonics within 10 dB of them count as the tone's own.
double loopSidebands(const std::vector<float>& loop, int cycles);

// dB that the share of energy above 2.5 kHz moves from 40 ms to 400 ms after `onset` seconds in
// interleaved stereo; 0 when either moment is silent.
double brightnessMove(const std::vector<float>& stereo, double onset);

// Left minus right energy of a band of interleaved stereo in dB; `lowHz` 0 for no high-pass and
// `highHz` 0 for no low-pass.
double bandSide(const std::vector<float>& stereo, double lowHz, double highHz);

// What the tracks' sounds fail together: leads whose treble moves and leads right of centre.
std::vector<std::string> checkSounds(const std::vector<Sound>& sounds);

std::string soundHeader();
std::string soundRow(const std::string& name, const Sound& s);

}  // namespace albumcheck
