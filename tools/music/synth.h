#pragma once
// The instrument synthesiser: renders Orvanta's sounds into module samples.
//
// Every result is deterministic (own noise generator, fixed seeds). Looped sounds hold a whole
// number of cycles, so their loops are seamless; one-shots start at 0, fade to 0 at their end
// and carry no DC. Tonal sounds are band-limited: one sample per octave band, each holding only
// the harmonics that stay below ~19 kHz at the band's highest note, mapped through the
// instrument's keyboard table.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "it_module.h"

namespace synth {

constexpr double middleC = 261.6255653005986;  // Hz of C-5, note 60

double noteHz(int note);

// Samples and the keyboard table that plays them: sampleForNote[n] indexes `samples`.
struct SampleSet {
    std::vector<it::Sample> samples;
    std::array<int, 120> sampleForNote{};
};

enum class Wave { Sine, Triangle, Saw, Square, Pulse25, Pulse12, Organ, Hollow };

struct ToneSpec {
    Wave wave = Wave::Saw;
    int maxHarmonics = 48;     // cap on the harmonics of any band
    double brightness = 0;     // harmonic where a gentle roll-off begins; 0 none
    int lowNote = 36;          // range the instrument is played in
    int highNote = 84;
    int morphCycles = 1;       // cycles of the attack in which the timbre moves; 1: none
    double morphBrightness = 0;   // the roll-off those cycles reach and the loop holds
};
// A looped wave, one band-limited sample per octave band, its loop a single cycle. With
// `morphCycles` above 1 the note starts with that many cycles whose roll-off glides from
// `brightness` to `morphBrightness`, the roll-off the loop then holds. (A filter envelope is the
// longer-lived way to move a held note's timbre.) Each sample starts where in its cycle a note
// cut short after any fraction of a cycle leaves, on average, no DC behind.
SampleSet tone(const std::string& name, const ToneSpec& spec);

struct PadSpec {
    Wave wave = Wave::Saw;
    int harmonics = 10;
    int voices = 3;            // detuned copies: 1, 3 or 5
    int cyclesPerLoop = 96;    // centre voice cycles in the loop; the others differ by 1 or 2
    double brightness = 0;
};
// A looped chorus of detuned waves: one sample, a whole number of cycles of every voice.
SampleSet pad(const std::string& name, const PadSpec& spec);

enum class Vowel { None, Ah, Oo, Ee };

struct EnsembleSpec {
    Wave wave = Wave::Saw;
    int maxHarmonics = 24;     // cap on the harmonics of any band
    double brightness = 0;     // harmonic where a gentle roll-off begins; 0 none
    int voices = 3;            // detuned players: 1, 3 or 5
    int cyclesPerLoop = 64;    // the centre voice's cycles in a band's loop; the others have 1 or
                               // 2 more or fewer, so they drift through each other once (twice)
                               // a loop: 64 cycles beat about 4 times a second at middle C
    Vowel vowel = Vowel::None; // formant peaks over the harmonics (a choir), placed for each
                               // band's middle note
    int lowNote = 48;          // range the instrument is played in
    int highNote = 84;
};
// A section of players (strings, a choir, a doubled or detuned layer): like `pad`, a loop of
// detuned voices, but one band-limited sample per octave band, so the section keeps its top
// harmonics in the low bands and stays under ~19 kHz in the high ones (the sharpest voice
// included). Each loop holds a whole number of every voice's cycles.
SampleSet ensemble(const std::string& name, const EnsembleSpec& spec);

struct FmSpec {
    int carrierRatio = 1;
    int modulatorNumerator = 1;    // modulator frequency = numerator / denominator x carrier base
    int modulatorDenominator = 1;
    double index = 1.0;            // modulation index held in the loop
    double attackIndex = 0;        // index at the note's start, falling to `index`
    double attackSeconds = 0;      // length of that fall; 0 means no attack portion
    int lowNote = 60;
    int highNote = 96;
};
// Two-operator FM: an optional rendered attack followed by a loop of the steady tone.
SampleSet fm(const std::string& name, const FmSpec& spec);

struct KickSpec {
    double startHz = 180, endHz = 48;
    double sweepSeconds = 0.045;   // time constant of the pitch fall
    double decaySeconds = 0.18;    // time constant of the body
    double seconds = 0.42;
    double click = 0.35;           // level of the attack click
    double drive = 1.6;            // soft saturation
    int rate = 11025;
};
it::Sample kick(const std::string& name, const KickSpec& spec);

struct SnareSpec {
    double lowHz = 185, highHz = 330;
    double toneSeconds = 0.05;
    double noiseSeconds = 0.09;
    double noiseLevel = 0.75;
    double noiseHighpassHz = 900;
    double noiseLowpassHz = 9000;
    double seconds = 0.26;
    int rate = 22050;
};
it::Sample snare(const std::string& name, const SnareSpec& spec);

struct ClapSpec {
    double centreHz = 1300;
    double tailSeconds = 0.07;
    double seconds = 0.24;
    int rate = 22050;
};
it::Sample clap(const std::string& name, const ClapSpec& spec);

struct TomSpec {
    double hz = 110;
    double bendRatio = 1.6;
    double decaySeconds = 0.16;
    double seconds = 0.38;
    int rate = 11025;
};
it::Sample tom(const std::string& name, const TomSpec& spec);

struct MetalSpec {
    double lowHz = 5500;        // where the noise rises to full level
    double highHz = 16000;      // where it falls off again
    double metallic = 0.45;     // level of the inharmonic square partials
    int frames = 4096;          // loop length at 44100 Hz
    unsigned seed = 1;
};
// A seamless loop of metallic noise for hats, rides and crashes (shaped by envelopes).
it::Sample metal(const std::string& name, const MetalSpec& spec);

// A cymbal, hat or shaker: the stick's click, a wash of bright noise whose top falls as it rings,
// and inharmonic partials made of noise (narrow resonances of a plate, and for a ride the
// fewer, narrower ones of its cup). Every part is noise, so no stretch of the tail repeats
// another: a partial's resonance forgets its phase within 1 / (pi x its width) seconds.
//
// With `loopSeconds` 0 the sample is a one-shot ringing out to silence within `seconds`. With
// `loopSeconds` > 0 the ring falls to `heldLevel` of the strike (the wash by then as dark as it
// gets) and the last `loopSeconds` hold that steady wash in a ping-pong loop, so a note's tail
// repeats only every 2 x loopSeconds and the instrument's envelope sets how long it rings.
// Stored 8-bit: every part is noise, which its 8-bit step stays well under.
struct CymbalSpec {
    double seconds = 0.4;          // the whole sample
    double loopSeconds = 0;        // the held wash at its end; 0: a one-shot
    double attackSeconds = 0.0005; // rise to full (a shaker's swing is slower than a stick)
    double decaySeconds = 0.12;    // time constant of the ring (to silence, or to `heldLevel`)
    double heldLevel = 0.3;        // level of the held wash, looped samples only
    double strike = 0.5;           // level of the click against the ring
    double strikeSeconds = 0.004;  // its time constant
    double lowHz = 6000;           // the wash's high-pass
    double brightHz = 16000;       // its low-pass at the strike (at most 0.45 x `rate`)
    double darkHz = 9000;          // the low-pass it falls to
    double darkenSeconds = 0.15;   // time constant of that fall
    double metallic = 0.35;        // level of the plate's partials against the wash
    double partialHz = 520;        // the lowest of them; the rest at a plate's ratios
    double partialWidthHz = 110;   // each one's bandwidth
    double bell = 0;               // level of the cup's partials
    double bellHz = 780;
    double bellWidthHz = 14;
    double bellSeconds = 0.5;      // time constant of the cup
    double grain = 0;              // 0..1: the wash comes in bursts of beads (a shaker)
    int rate = 32000;              // the rate that note C-5 plays the sample at
    unsigned seed = 1;
};
it::Sample cymbal(const std::string& name, const CymbalSpec& spec);

// A sample set holding one sample mapped to every note.
SampleSet single(it::Sample sample);

}  // namespace synth
