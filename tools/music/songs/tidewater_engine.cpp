// Tidewater Engine: F sharp minor, 120 BPM, in seven. Each bar of seven beats runs as fourteen
// eighths grouped 3+3+2+3+3: steel stabs and the kick mark the groups, an octave bass pumps
// under them, and a pulse lead whose filter snaps shut after each attack rides on top. The
// flat second (G over the F sharp pedal) gives the machinery its Phrygian grind.
#include <string>

#include "album.h"
#include "phrasing.h"

namespace album {

score::Composition tidewaterEngine() {
    score::Song s("Tidewater Engine",
                  "A pumping station on the estuary at the turn of the tide:\n"
                  "the pistons count seven, the water never quite agrees.\n"
                  "Key: F sharp minor, 120 BPM, in 7/4 (3+3+2+3+3 eighths).",
                  120, 7);

    const int lead = addVoice(s, "Pulse lead", synth::tone("lead", {synth::Wave::Pulse25, 40, 16, 60, 98}),
                              {0.003, 0.35, 0.62, 0.12}, 52, false,
                              Colour{.cutoff = 127, .resonance = 24, .sweepFrom = 32, .sweepTo = -6, .sweepSeconds = 0.36,
                                     .vibratoDepth = 5, .vibratoSpeed = 20, .vibratoRate = 60});
    const int steel = addVoice(s, "Steel stabs", synth::fm("steel", {1, 3, 2, 1.3, 3.6, 0.025, 52, 84}),
                               {0.002, 0.16, 0.2, 0.05}, 17, false,
                               Colour{.cutoff = 92, .resonance = 44, .sweepFrom = 30, .sweepTo = -14, .sweepSeconds = 0.1});
    const int bass = addVoice(s, "Piston bass", synth::tone("bass", {synth::Wave::Saw, 48, 12, 24, 64}),
                              {0.002, 0.14, 0.45, 0.04}, 50, false,
                              Colour{.cutoff = 56, .resonance = 52, .sweepFrom = 30, .sweepTo = -8, .sweepSeconds = 0.14});
    const int pad = addVoice(s, "Brine pad", synth::pad("pad", {synth::Wave::Square, 9, 3, 90, 5}),
                             {0.6, 0.6, 0.8, 0.8}, 18, true, Colour{.cutoff = 70, .sway = 28, .swaySeconds = 7});
    const int buoy = addVoice(s, "Bell buoy", synth::fm("buoy", {1, 7, 2, 0.7, 2.4, 0.04, 60, 92}),
                              {0.002, 1.6, 0.0, 0.6}, 30, true, Colour{.cutoff = 96});
    KitSounds sounds;
    sounds.kick = {170, 58, 0.025, 0.14, 0.34, 0.6, 2.1};
    sounds.snare = {210, 380, 0.03, 0.07, 1.0, 1500, 11000, 0.2};
    sounds.clap = true;
    sounds.clapSpec = {1600, 0.05, 0.2};
    sounds.metal = {6500, 16000, 0.95, 4096, 47};
    sounds.tom = {120, 2.0, 0.12, 0.3};
    sounds.level = 54;
    sounds.cymbalLevel = 36;
    const score::Kit kit = addKit(s, sounds);

    // The lead right of centre and its echo left; the stabs left of centre against it; two
    // metal tickers answering from either side; the bell buoy far left, toms right.
    const int chLead = s.channel(50), chEcho = s.channel(0), chSteel1 = s.channel(10);
    const int chSteel2 = s.channel(22), chSteel3 = s.channel(34), chBass = s.channel(34);
    const int chKick = s.channel(24), chSnare = s.channel(38), chTickL = s.channel(8);
    const int chTickR = s.channel(64), chPerc = s.channel(48), chPad1 = s.channel(0);
    const int chPad2 = s.channel(64), chBuoy = s.channel(4);
    const std::vector<int> steels = {chSteel1, chSteel2, chSteel3};
    const std::vector<int> pads = {chPad1, chPad2};

    const score::Voice leadVoice{lead, 44, 0, 6, 8, 0x42, 2};
    const score::Voice steelVoice{steel, 38};
    const score::Voice bassVoice{bass, 54};
    const score::Voice padVoice{pad, 30};
    const score::Voice buoyVoice{buoy, 40};

    const int bar = s.rowsPerBar();   // 28 rows
    auto at = [&](int b) { return s.bar(b); };
    // Templates are written in their eighth-note groups, 6+6+4+6+6 rows.
    auto bars = [](std::string t) {
        std::erase(t, '|');
        return t;
    };

    const score::Progression works("F#m G/F# Em/F# F#m", bar);
    const score::Progression worksEnd("Em/F# F#m", bar);   // the intro's second half
    const score::Progression theme("F#m G/F# D/F# E/F# Dmaj7 E Bm7 C#7sus4 C#7 F#m", bar);
    const score::Progression surge("Dmaj7 E/D C#m7 F#m Bm7 G C#7sus4 C#7", bar);
    const score::Progression lowTide("Bm Bm/A G G/F# C#7sus4", bar);

    const std::string stabs = bars("x.....|x.....|x...|x.....|x.....");
    const std::string stabsBusy = bars("x..x..|x.....|x.x.|x.....|x..x..");
    const std::string pistons = bars("R..O..|R..O..|R.O.|R..O..|R.5.OL");
    const std::string kicks = bars("k.....|k.....|....|k.....|...k..");
    const std::string snares = bars("......|......|S...|......|s....g");
    const std::string ticksL = bars("H.h.h.|H.h.h.|H.h.|H.h.h.|H.h.hh");
    const std::string ticksR = bars("..o...|..h.h.|..o.|..h...|o...h.");

    auto engine = [&](int b, int bars_, const score::Progression& p, bool full) {
        s.chords(steels, at(b), bars_ * bar, p, steelVoice, 57, full ? stabsBusy : stabs);
        s.bass(chBass, at(b), bars_ * bar, p, pistons, bassVoice, 33);
        s.drums(chKick, at(b), bars_ * bar, kicks, kit);
        s.drums(chTickL, at(b), bars_ * bar, ticksL, kit);
        if (full) {
            s.drums(chSnare, at(b), bars_ * bar, snares, kit);
            s.drums(chTickR, at(b), bars_ * bar, ticksR, kit);
        }
    };
    // A fill over the last group of a bar: toms falling, the snare retriggering into the next.
    auto fill = [&](int b) {
        s.drums(chPerc, at(b) + 16, 12, "t.t.m.m.f.f.", kit);
        s.drums(chSnare, at(b) + 22, 6, "s.s.S.", kit);
        s.command(chSnare, at(b) + 26, 'Q', 0x33);
        s.command(chSnare, at(b) + 27, 'Q', 0x33);
    };
    auto crash = [&](int b) { s.drums(chPerc, at(b), 1, "C", kit); };

    // The lead's ten-bar theme and eight-bar surge, one bar of seven beats a line.
    const char* themeLine =
        "C#6:3 F#6:3 E6:2 F#6:4 r:2 A6:3 G#6:3 F#6:2 C#6:6 |"
        "r:2 D6:1 E6:1 F#6:2 G6:4 F#6:2 D6:4 B5:6 ~A5:6 |"
        "C#6:3 F#6:3 E6:2 F#6:4 r:2 A6:3 B6:3 C#7:2 ~B6:6 |"
        "G#6:4 E6:2 B5:4 G#5:2 B5:4 r:2 D6:1 E6:1 F#6:8 |"
        "A6:6 F#6:6 C#6:4 E6:3 D6:3 C#6:6 |"
        "B5:3 E6:3 G#6:2 B6:4 r:2 A6:3 G#6:1 A6:1 G#6:1 F#6:1 E6:7 |"
        "D6:3 F#6:3 A6:2 ~C#7:4 B6:2 A6:4 F#6:4 D6:6 |"
        "F#6:6 ~E6:6 F#6:4 G#6:6 E6:6 |"
        "G#6:3 E#6:3 C#6:2 B5:4 r:2 G#5:3 B5:3 C#6:2 E#6:6 |"
        "F#6:12 r:2 C#6:2 F#6:2 A6:2 C#7:4 r:4";
    const char* themeOrnaments = "gG#6@8 J47@112:4 gC#7@148 J47@168:3 gF#6@246";
    const char* surgeLine =
        "A6:8 C#7:6 B6:2 A6:4 F#6:8 | G#6:8 B6:6 A6:2 G#6:4 E6:8 | E6:6 G#6:6 B6:4 ~C#7:6 B6:2 G#6:4 |"
        "A6:12 G#6:2 A6:2 G#6:2 F#6:2 E6:8 | D7:8 C#7:4 B6:4 A6:6 F#6:6 | G6:6 B6:6 D7:4 B6:6 G6:6 |"
        "F#6:6 G#6:6 B6:4 F#6:12 | E#6:8 G#6:8 B6:4 C#7:8";
    const char* surgeOrnaments = "J0C@16:4 gA6@62 J47@84:6 Q03@136:2 J47@162:6 gA6@204";

    // Intro: the stabs start cold, then the pistons and the kick engage.
    s.chords(steels, at(0), 2 * bar, works, steelVoice, 57, stabs);
    s.drums(chTickL, at(0), 2 * bar, bars("h.....|h.....|h...|h.....|h....."), kit);
    engine(2, 2, worksEnd, false);
    fill(3);

    // The theme, ten bars, the lead echoed across the field.
    auto themePass = [&](int b, bool buoyToo) {
        crash(b);
        engine(b, 10, theme, true);
        s.melody(chLead, at(b), themeLine, leadVoice);
        phrasing::ornaments(s, chLead, at(b), themeOrnaments, leadVoice);
        s.echo(chLead, chEcho, at(b), 10 * bar - 6, 6, 0.34);
        if (buoyToo) s.arpeggio(chBuoy, at(b), 10 * bar, theme, bars("......|..0...|....|..2...|......"), buoyVoice, 66);
        fill(b + 9);
    };
    auto surgePass = [&](int b) {
        crash(b);
        engine(b, 8, surge, true);
        s.chords(pads, at(b), 8 * bar, surge, padVoice, 62);
        s.melody(chLead, at(b), surgeLine, leadVoice);
        phrasing::ornaments(s, chLead, at(b), surgeOrnaments, leadVoice);
        s.echo(chLead, chEcho, at(b), 8 * bar - 6, 6, 0.34);
        fill(b + 7);
    };
    themePass(4, false);
    surgePass(14);

    // Low tide, five bars: the stabs and the kick stop, the buoy rings over pad and pistons.
    s.release(chLead, at(22));
    for (int ch : steels) s.release(ch, at(22));
    s.chords(pads, at(22), 5 * bar, lowTide, padVoice, 62);
    s.bass(chBass, at(22), 5 * bar, lowTide, bars("R.....|......|....|R.....|......"), bassVoice, 33);
    s.drums(chTickL, at(22), 5 * bar, bars("h.....|h.....|h...|h.....|h....."), kit);
    s.drums(chPerc, at(22), 4 * bar, bars("f.....|......|....|m.....|......"), kit);
    s.melody(chBuoy, at(22),
             "F#6:10 D6:4 B5:14 | A5:6 C#6:6 F#6:4 E6:12 | D6:10 B5:4 G5:14 | A5:6 B5:6 D6:4 ~C#6:12 |"
             "B5:6 C#6:6 E#6:4 G#6:12",
             buoyVoice);
    s.chords(steels, at(25), 2 * bar, lowTide, steelVoice, 57, bars("x.....|......|x...|......|x....."));
    s.dynamics(steels, at(25), 2 * bar, 0.3, 0.9);
    s.drums(chSnare, at(26), bar, bars("......|......|s...|s.s.s.|ssSSSS"), kit);
    s.dynamics(chSnare, at(26), bar, 0.4, 1.0);
    s.command(chKick, at(22), 'V', 0x58);
    s.command(chKick, at(27), 'V', 0x80);
    s.release(chBuoy, at(27));

    themePass(27, true);
    surgePass(37);

    // The engine winds down over three bars and stops on the tonic with a major third.
    crash(45);
    engine(45, 2, works, false);
    s.dynamics(steels, at(45), 2 * bar, 1.0, 0.4);
    s.dynamics(chTickL, at(45), 2 * bar, 1.0, 0.3);
    s.chords(pads, at(45), 2 * bar, works, padVoice, 62);
    s.melody(chLead, at(45), "C#6:3 F#6:3 E6:2 F#6:4 r:2 A6:3 G#6:3 F#6:2 C#6:6 | D6:16 ~C#6:12", leadVoice);
    s.echo(chLead, chEcho, at(45), 2 * bar, 6, 0.34);
    s.release(chLead, at(47));
    s.chords(steels, at(47), 1, score::Progression("F#", bar), steelVoice, 57, "x");
    s.chords(pads, at(47), bar, score::Progression("F#", bar), padVoice, 62);
    s.bass(chBass, at(47), 1, works, "R", bassVoice, 33);
    s.drums(chKick, at(47), 1, "K", kit);
    s.drums(chPerc, at(47), 13, "C...........f", kit);
    for (int r = 0; r < 20; ++r)
        for (int ch : pads) s.command(ch, at(47) + r, 'D', 0xF1);
    for (int ch : {chPad1, chPad2, chBass, chSteel1, chSteel2, chSteel3, chEcho}) s.release(ch, at(47) + 20);
    return s.finish(at(48), 48);
}

}  // namespace album
