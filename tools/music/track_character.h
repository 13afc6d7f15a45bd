#pragma once
// What a track is made of and how it spreads, read from its file and its rendering: the effect
// commands and instrument features it uses, its loudness range and quiet passages, how far the
// picture's halves move apart, its left/right balance, its lead against the rest and its
// sub-bass. `floorsMissed` lists what falls short of the album's floors for these figures.
#include <cstdint>
#include <string>
#include <vector>

#include "album_check.h"

namespace albumcheck {

// The file's content as the measurements need it.
struct Content {
    struct Cell {
        int note = -1, instrument = 0, volume = -1, command = 0, param = 0;
    };
    struct Sample {
        std::vector<float> data;    // mono, full scale 1; empty when stored compressed
        bool loop = false;
        size_t loopBegin = 0, loopEnd = 0;
        double c5Speed = 8363;
    };
    int channels = 0;
    std::vector<int> channelPan;                          // per channel: 0..64, 100 surround
    int rowsPerBeat = 4, rowsPerBar = 16;
    int tempo = 125, speed = 6;
    int lead = -1;                                        // 0-based instrument named "... lead", -1 none
    std::vector<std::string> instrumentNames;
    std::vector<int> defaultPan;                          // per instrument: 0..64, -1 the channel's pan
    std::vector<bool> filtered;                           // per instrument: cutoff or filter envelope
    std::vector<bool> panMoving;                          // per instrument: pan envelope, random or pitch pan
    std::vector<bool> autoVibrato;                        // per instrument: a sample it plays has auto-vibrato
    std::vector<std::vector<int>> instrumentSamples;      // per instrument: the 0-based samples it plays
    std::vector<Sample> samples;
    std::vector<std::vector<std::vector<Cell>>> patterns; // [pattern][row][channel]
    std::vector<int> orders;
};
// Throws std::runtime_error when the bytes are not a readable module.
Content readContent(const std::vector<std::uint8_t>& module);

struct Character {
    std::string effects;          // distinct effect letters besides H and G, in order
    int filterInstruments = 0;
    bool panMoves = false;        // a moving instrument pan or a pan command
    bool leadVibrato = false;     // auto-vibrato on the lead or a vibrato command on its channels
    double loudnessRange = 0;     // LU, EBU R128 LRA
    double quietPassage = 0;      // dB from the loudest 4 bars down to the quietest outside the
                                  // first and last 8 bars
    double halvesApart = 0;       // share of 20 ms windows with sound whose halves' alphas differ
                                  // by 0.1 or more
    double balance = 0;           // dB, left loudness minus right
    double leadAbove = -99;       // dB, lead over the rest in 1-4 kHz over the loudest half of the
                                  // 4-bar passages where the lead plays
    double subBass = 0;           // dB, energy below 60 Hz against the whole
    std::vector<std::string> floorsMissed;
};

// `rendering` is the full mix; the lead and the rest are rendered again on their own.
Character characterOf(const std::vector<std::uint8_t>& module, const Rendering& rendering);

// Loudness range (LU) of interleaved stereo after EBU R128: 3 s windows every 100 ms, gated
// at -70 LUFS and 20 LU below their mean, 10th to 95th percentile.
double loudnessRange(const std::vector<float>& stereo, int sampleRate);

// Share of 20 ms windows with sound in which the picture's halves, each at
// 0.3 + 0.7 x peak level / 15000 (capped at 1), differ by 0.1 or more.
double halvesApart(const std::vector<float>& stereo, int sampleRate);

std::string characterHeader();
std::string characterRow(const std::string& name, const Character& c);

}  // namespace albumcheck
