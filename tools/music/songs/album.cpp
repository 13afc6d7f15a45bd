#include "album.h"

#include <algorithm>
#include <cmath>

namespace album {

const std::vector<Track>& tracks() {
    static const std::vector<Track> list = {
        {"First Light", "01-first-light.it", firstLight},
        {"Glass Harbour", "02-glass-harbour.it", glassHarbour},
        {"Copper Skies", "03-copper-skies.it", copperSkies},
        {"Midnight Circuit", "04-midnight-circuit.it", midnightCircuit},
        {"Lanterns Adrift", "05-lanterns-adrift.it", lanternsAdrift},
        {"Tidewater Engine", "06-tidewater-engine.it", tidewaterEngine},
        {"Velvet Comet", "07-velvet-comet.it", velvetComet},
        {"The Long Way Home", "08-the-long-way-home.it", longWayHome},
    };
    return list;
}

namespace {

// A cymbal in the kit's colour: its bands, partials and noise moved as the kit's metal differs
// from the default one.
synth::CymbalSpec tinted(synth::CymbalSpec c, const synth::MetalSpec& metal) {
    const synth::MetalSpec plain;
    const double low = metal.lowHz / plain.lowHz, high = metal.highHz / plain.highHz;
    c.lowHz *= low;
    c.partialHz *= low;
    c.bellHz *= low;
    c.brightHz *= high;
    c.darkHz *= high;
    c.metallic *= metal.metallic / plain.metallic;
    // The wash at least an octave wide under its top, so that even a short tail holds noise
    // enough to sound (and measure) unrepeated.
    c.lowHz = std::min(c.lowHz, 0.5 * std::min(c.darkHz, 0.45 * c.rate));
    c.seed += 16 * metal.seed;
    return c;
}

}  // namespace

score::Kit addKit(score::Song& song, const KitSounds& k) {
    score::Kit kit;
    auto oneShot = [&](const std::string& name, it::Sample sample) {
        score::InstrumentSpec spec;
        spec.name = name;
        spec.sound = synth::single(std::move(sample));
        spec.sampleVolume = k.level;
        return song.instrument(std::move(spec));
    };
    const int kick = oneShot("Kick", synth::kick("kick", k.kick));
    kit['k'] = {kick, 60, 54};
    kit['K'] = {kick, 60, 64};
    const int snare = oneShot("Snare", synth::snare("snare", k.snare));
    kit['s'] = {snare, 60, 50};
    kit['S'] = {snare, 60, 60};
    kit['g'] = {snare, 60, 16};
    if (k.clap) kit['c'] = {oneShot("Clap", synth::clap("clap", k.clapSpec)), 60, 48};
    score::InstrumentSpec tomSpec;
    tomSpec.name = "Tom";
    tomSpec.sound = synth::single(synth::tom("tom", k.tom));
    tomSpec.sampleVolume = k.level;
    tomSpec.pitch = song.bend(6, 0, 0.12);
    const int tom = song.instrument(std::move(tomSpec));
    kit['t'] = {tom, 67, 48};
    kit['m'] = {tom, 62, 50};
    kit['f'] = {tom, 56, 52};

    // Each cymbal its own sample, tinted with the kit's metal; their envelopes set how long
    // they ring. The pieces' levels against `cymbalLevel` keep the balance of the kit's
    // earlier single loop, which each song's mix was made with.
    auto cymbalSound = [&](const char* name, const synth::CymbalSpec& spec) {
        return synth::single(synth::cymbal(name, tinted(spec, k.metal)));
    };
    auto cymbalLevel = [&](double gain) { return std::clamp(static_cast<int>(std::lround(k.cymbalLevel * gain)), 0, 64); };
    score::InstrumentSpec hat;
    hat.name = "Closed hat";
    hat.sound = cymbalSound("hat", k.hat);
    hat.sampleVolume = cymbalLevel(1.3);
    hat.volume = song.decay(0.03, 0.1);
    hat.newNoteAction = 0;
    hat.panning = song.sway(20, 1.5);
    const int closed = song.instrument(hat);
    kit['h'] = {closed, 60, 30};
    kit['H'] = {closed, 60, 42};
    auto cymbal = [&](const std::string& name, synth::SampleSet sound, int sharesOf, double gain, double seconds, int nna) {
        score::InstrumentSpec spec;
        spec.name = name;
        spec.sound = std::move(sound);
        spec.sharesSamplesOf = sharesOf;
        spec.sampleVolume = cymbalLevel(gain);
        // Falls to a quarter within the first 30 % of its length, as a struck plate does.
        spec.volume = song.decay(seconds * 0.22, seconds);
        spec.newNoteAction = nna;
        spec.fadeOut = 32;
        return song.instrument(std::move(spec));
    };
    kit['o'] = {cymbal("Open hat", {}, closed, 1, k.openHatSeconds, 0), 60, 35};
    // One ride, one voice: a new stroke takes over the plate, so strokes never replay each
    // other's tails a stroke apart.
    const int ride = cymbal("Ride", cymbalSound("ride", k.ride), 0, 1.2, k.rideSeconds, 0);
    kit['r'] = {ride, 60, 24};
    kit['R'] = {ride, 60, 34};
    kit['C'] = {cymbal("Crash", cymbalSound("crash", k.crash), 0, 1.45, k.crashSeconds, 1), 60, 64};
    if (k.shaker) {
        // A one-shot that shapes itself.
        score::InstrumentSpec spec;
        spec.name = "Shaker";
        spec.sound = cymbalSound("shaker", k.shakerSpec);
        spec.sampleVolume = cymbalLevel(1);
        const int shaker = song.instrument(std::move(spec));
        kit['x'] = {shaker, 60, 28};
        kit['X'] = {shaker, 60, 40};
    }
    return kit;
}

namespace {

score::InstrumentSpec voiceSpec(score::Song& song, const std::string& name, const score::Shape& shape, bool overlap,
                                const Colour& colour) {
    score::InstrumentSpec spec;
    spec.name = name;
    spec.volume = song.adsr(shape);
    spec.newNoteAction = overlap ? 2 : 0;
    spec.fadeOut = 24;
    spec.filterCutoff = colour.cutoff;
    spec.filterResonance = colour.cutoff >= 0 ? colour.resonance : -1;
    if (!colour.contour.empty())
        spec.pitch = song.contour(colour.contour);
    else if (colour.sweepSeconds > 0)
        spec.pitch = song.sweep(colour.sweepFrom, colour.sweepTo, colour.sweepSeconds);
    if (colour.sway > 0) spec.panning = song.sway(colour.sway, colour.swaySeconds);
    spec.vibratoDepth = colour.vibratoDepth;
    spec.vibratoSpeed = colour.vibratoDepth > 0 ? colour.vibratoSpeed : 0;
    spec.vibratoRate = colour.vibratoDepth > 0 ? colour.vibratoRate : 0;
    return spec;
}

}  // namespace

int addVoice(score::Song& song, const std::string& name, synth::SampleSet sound, const score::Shape& shape,
             int level, bool overlap, const Colour& colour) {
    score::InstrumentSpec spec = voiceSpec(song, name, shape, overlap, colour);
    spec.sound = std::move(sound);
    spec.sampleVolume = level;
    return song.instrument(std::move(spec));
}

int addCopy(score::Song& song, int of, const std::string& name, const score::Shape& shape, bool overlap,
            const Colour& colour) {
    score::InstrumentSpec spec = voiceSpec(song, name, shape, overlap, colour);
    spec.sharesSamplesOf = of;
    return song.instrument(std::move(spec));
}

}  // namespace album
