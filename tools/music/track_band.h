#pragma once
// How full a track sounds and how its parts share the stage, measured so that any module (ours
// or another tracker's) reads on the same scale:
// - the spectrum's fill in 200 Hz-4 kHz and the share of energy at 150-250 Hz, from the mix;
// - each channel's share of the energy and its side, from the channel rendered alone;
// - the cymbals' tails: each ride, crash, hat or shaker struck alone, and how closely the tail
//   repeats itself 30-500 ms later;
// and, where the score or the module names them, how the chords change and how the lead moves.
#include <cstdint>
#include <string>
#include <vector>

#include "album_check.h"
#include "album_writing.h"

namespace albumcheck {

struct Spectrum {
    double fill = 0;     // median over 4096-frame windows with sound of the share of 200 Hz-4 kHz
                         // bins within 40 dB of the loudest of them
    double lowMid = 0;   // share of the energy at 150-250 Hz
    // Both of the two sides' sum (what a listener in the middle hears), Hann-windowed.
};
Spectrum spectrumOf(const std::vector<float>& stereo, int sampleRate);

struct ChannelShare {
    double energy = 0;   // share of the sum of the channels' energies
    double side = 0;     // dB, left minus right, of the channel alone
};
// Every channel of the module rendered alone (on as many threads as the machine has cores).
std::vector<ChannelShare> channelShares(const std::vector<std::uint8_t>& module);

// The largest normalised self-correlation of a tail (mono) at a lag from `fromSeconds` to
// `toSeconds`, and the shortest lag within 0.02 of it; lags leave at least 50 ms of overlap.
struct Repeat {
    double correlation = 0;
    double lag = 0;      // seconds
};
Repeat selfCorrelation(const std::vector<double>& tail, int sampleRate, double fromSeconds = 0.030, double toSeconds = 0.500);

// Instruments (samples, in a module without instruments) whose name holds "ride", "crash",
// "hat", "shaker", "cymbal" or "splash" in any case are cymbals. Each that plays a note in the
// song is struck alone on the note it plays most, and its tail from 20 ms after the strike
// until it falls 60 dB under its loudest 10 ms (at most 2 s), high-passed at 300 Hz (a body
// or DC below is no part of the noise), is measured.
struct CymbalTail {
    std::string name;
    int note = 0;
    Repeat repeat;
};
std::vector<CymbalTail> cymbalTails(const std::vector<std::uint8_t>& module);
bool isCymbal(const std::string& name);

struct Band {
    Spectrum spectrum;
    std::vector<ChannelShare> channels;
    double loudestTwo = 0;          // share of the energy in the two loudest channels
    int channelsOverFive = 0;       // channels with 5 % of the energy or more
    int oneSided = 0;               // channels with 0.1 % of the energy or more whose sides differ by 30 dB
    std::vector<CymbalTail> cymbals;
    double cymbalRepeat = -1;       // the largest of the cymbals' correlations, -1 without cymbals
    // From the score (or the module's named lead): -1 when unknown.
    int chordChanges = 0;
    double offBeatChanges = -1;     // share of chord changes (the bass included) not on a bar's first row
    double leadRepeats = -1;        // share of the lead's intervals that repeat the note
    double leadSkips = -1;          // ... that skip 3 or 4 semitones
    double leadPan = -1;            // the lead's channel pan 0..64 (its instrument's pan when it has one)
    char leadSide = '-';            // 'L' below 24, 'R' above 40, else 'C'
    std::vector<std::string> floorsMissed;
};

// The figures of a track: `mix` is its full rendering. `writing` (may be null) gives the chords
// and the lead; `content` (may be null) the lead's pan.
Band bandOf(const std::vector<std::uint8_t>& module, const Rendering& mix, const Writing* writing, const Content* content);

// The floors a track of the album must meet (fills `floorsMissed`), and those of the album as a
// whole: the leads' repeats and skips in half the tracks, each side of the stage in two.
void checkBand(Band& band);
std::vector<std::string> checkBands(const std::vector<Band>& bands);

std::string bandHeader();
std::string bandRow(const std::string& name, const Band& b);
// "<track>: Ride (note 64) 0.12 at 212 ms, ..." for every cymbal; empty without cymbals.
std::string cymbalsLine(const std::string& name, const Band& b);

}  // namespace albumcheck
