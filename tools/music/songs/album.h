#pragma once
// The album: eight scores, each composing one module, and what the songs share (the drum kit
// builder and the instrument shapes they start from).
#include <string>
#include <vector>

#include "../it_module.h"
#include "../score.h"
#include "../synth.h"

namespace album {

struct Track {
    std::string title;
    std::string file;      // name inside assets/music
    score::Composition (*compose)();
};

// The eight tracks in playing order.
const std::vector<Track>& tracks();

score::Composition firstLight();
score::Composition glassHarbour();
score::Composition copperSkies();
score::Composition midnightCircuit();
score::Composition lanternsAdrift();
score::Composition tidewaterEngine();
score::Composition velvetComet();
score::Composition longWayHome();

// A drum kit's sounds; each song tunes its own.
struct KitSounds {
    synth::KickSpec kick;
    synth::SnareSpec snare;
    synth::MetalSpec metal;
    synth::TomSpec tom;
    bool clap = false;
    synth::ClapSpec clapSpec;
    int level = 64;           // sample global volume of the drums
    int cymbalLevel = 40;     // sample global volume of the metal loop
};

// Adds the kit's instruments and returns the kit (hats sway about their channel, toms
// fall in pitch as they sound): k/K kick (accented), s/S snare, g ghost snare,
// c clap (when the kit has one), h/H closed hat, o open hat, r ride, C crash, t/m/f high, mid
// and floor tom.
score::Kit addKit(score::Song& song, const KitSounds& sounds);

// How a pitched instrument's sound moves beyond its volume shape.
struct Colour {
    int cutoff = -1;            // resonant low-pass 0..127, -1 none
    int resonance = 0;
    int sweepFrom = 0, sweepTo = 0;   // filter envelope offsets (-32..32) over `sweepSeconds`
    double sweepSeconds = 0;          // 0: no filter envelope
    int sway = 0;               // pan envelope depth 0..32, one sway every `swaySeconds`
    double swaySeconds = 4;
    int vibratoDepth = 0;       // auto-vibrato, rising in over `vibratoRate`
    int vibratoSpeed = 24, vibratoRate = 48;
    std::vector<score::Point> contour = {};   // a filter envelope of several points, in place of the sweep
};

// A second instrument playing `of`'s samples with its own shape and colour: an echo or a
// doubling that the mix and the measurements can tell from the original.
int addCopy(score::Song& song, int of, const std::string& name, const score::Shape& shape, bool overlap = false,
            const Colour& colour = {});

// A pitched instrument: `sound` shaped by `shape`, at sample global volume `level`. The
// note-off action lets a released note ring under the next one when `overlap` is set.
int addVoice(score::Song& song, const std::string& name, synth::SampleSet sound, const score::Shape& shape,
             int level, bool overlap = false, const Colour& colour = {});

}  // namespace album
