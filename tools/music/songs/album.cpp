#include "album.h"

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

    // The cymbals share one metal loop; their envelopes make them short or long.
    score::InstrumentSpec hat;
    hat.name = "Closed hat";
    hat.sound = synth::single(synth::metal("metal", k.metal));
    hat.sampleVolume = k.cymbalLevel;
    hat.volume = song.decay(0.025, 0.09);
    hat.newNoteAction = 0;
    hat.panning = song.sway(20, 1.5);
    const int closed = song.instrument(hat);
    kit['h'] = {closed, 60, 30};
    kit['H'] = {closed, 60, 42};
    auto cymbal = [&](const std::string& name, double decaySeconds, double length, int nna) {
        score::InstrumentSpec spec;
        spec.name = name;
        spec.sharesSamplesOf = closed;
        spec.volume = song.decay(decaySeconds, length);
        spec.newNoteAction = nna;
        spec.fadeOut = 32;
        return song.instrument(std::move(spec));
    };
    kit['o'] = {cymbal("Open hat", 0.12, 0.4, 0), 60, 30};
    kit['r'] = {cymbal("Ride", 0.3, 1.0, 1), 64, 24};
    kit['C'] = {cymbal("Crash", 0.6, 2.4, 1), 55, 44};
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
