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
    // The colour every cymbal of the kit shares, against the default MetalSpec: `lowHz` moves
    // their noise bands and partials, `highHz` their brightness, `metallic` scales their
    // partials and `seed` picks their noise. (`frames` plays no part: each cymbal has its own
    // sample below, long enough that its tail never repeats.)
    synth::MetalSpec metal;
    synth::TomSpec tom;
    bool clap = false;
    synth::ClapSpec clapSpec;
    int level = 64;           // sample global volume of the drums
    int cymbalLevel = 40;     // sample global volume of the cymbals
    bool shaker = false;      // adds the shaker ('x', 'X')
    // The cymbals, before `metal` tints them. The hats share one sample, which rings on in a
    // steady wash that their envelopes cut short or let ring; the ride's cup and the crash's
    // darkening ring fall into washes held the same way; the shaker is a short one-shot.
    synth::CymbalSpec hat{.seconds = 0.4, .loopSeconds = 0.28, .decaySeconds = 0.03, .heldLevel = 0.3,
                          .strike = 0.5, .lowHz = 6000, .brightHz = 15000, .darkHz = 12000, .darkenSeconds = 0.05,
                          .metallic = 0.3, .partialHz = 640, .partialWidthHz = 120, .rate = 30000, .seed = 1};
    synth::CymbalSpec ride{.seconds = 0.5, .loopSeconds = 0.3, .decaySeconds = 0.05, .heldLevel = 0.45,
                           .strike = 0.4, .lowHz = 7000, .brightHz = 16000, .darkHz = 13500, .darkenSeconds = 0.08,
                           .metallic = 0.45, .partialHz = 430, .partialWidthHz = 90, .bell = 0.4, .bellHz = 820,
                           .bellWidthHz = 16, .bellSeconds = 0.06, .rate = 32000, .seed = 2};
    synth::CymbalSpec crash{.seconds = 0.6, .loopSeconds = 0.3, .decaySeconds = 0.1, .heldLevel = 0.6,
                            .strike = 0.6, .lowHz = 3200, .brightHz = 11000, .darkHz = 6500, .darkenSeconds = 0.12,
                            .metallic = 0.5, .partialHz = 330, .partialWidthHz = 80, .rate = 22050, .seed = 3};
    synth::CymbalSpec shakerSpec{.seconds = 0.16, .attackSeconds = 0.018, .decaySeconds = 0.035, .strike = 0,
                                 .lowHz = 4000, .brightHz = 10500, .darkHz = 9000, .darkenSeconds = 0.05,
                                 .metallic = 0, .grain = 0.85, .rate = 22050, .seed = 4};
    // How long each rings at full velocity (the instruments' envelopes).
    double openHatSeconds = 0.5, rideSeconds = 1.6, crashSeconds = 2.6;
};

// Adds the kit's instruments and returns the kit (hats sway about their channel, toms
// fall in pitch as they sound): k/K kick (accented), s/S snare, g ghost snare,
// c clap (when the kit has one), h/H closed hat, o open hat, r/R ride, C crash, x/X shaker
// (when the kit has one), t/m/f high, mid and floor tom; the capitals accented.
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
