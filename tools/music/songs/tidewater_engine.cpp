// Tidewater Engine: C minor, 120 BPM, in seven. Each bar of seven beats runs as fourteen
// eighths grouped 3+3+2+3+3: steel stabs and the kick mark the groups, an octave bass pumps
// under them, electric keys comp in the same groups from the left, a bowed counter-line and a
// wide pad hold the middle, and a pulse lead whose filter snaps shut after each attack rides on
// top, right of centre. The harmony moves on the group lines (the fifth beat as often as the
// first) and the flat second comes as a chord of its own, D flat major, not over a pedal.
#include <string>
#include <vector>

#include "album.h"
#include "phrasing.h"

namespace album {
namespace {

// A bar split in two ("Fm7,G7sus4") changes at its middle, the fourth beat's second eighth;
// here the second chord waits for the group line, the fifth beat, where the stabs fall.
score::Progression onGroups(score::Progression p, int rowsPerBar) {
    for (auto& c : p.chords)
        if (c.row % rowsPerBar == rowsPerBar / 2) c.row += 2;
    return p;
}

// One bar of seven beats a string; a return swaps some bars for new ones.
std::string line(std::vector<std::string> bars, const std::vector<std::pair<int, std::string>>& swaps = {}) {
    for (const auto& [i, text] : swaps) bars.at(static_cast<size_t>(i)) = text;
    std::string joined;
    for (const auto& b : bars) joined += b + " | ";
    return joined;
}

}  // namespace

score::Composition tidewaterEngine() {
    score::Song s("Tidewater Engine",
                  "A pumping station on the estuary at the turn of the tide:\n"
                  "the pistons count seven, the water never quite agrees.\n"
                  "Key: C minor, 120 BPM, in 7/4 (3+3+2+3+3 eighths).",
                  120, 7);

    const int lead = addVoice(s, "Pulse lead", synth::tone("lead", {synth::Wave::Pulse25, 40, 16, 60, 98}),
                              {0.003, 0.35, 0.62, 0.12}, 64, false,
                              Colour{.cutoff = 127, .resonance = 24, .sweepFrom = 32, .sweepTo = -2, .sweepSeconds = 0.36,
                                     .vibratoDepth = 5, .vibratoSpeed = 20, .vibratoRate = 60});
    const int echo = addCopy(s, lead, "Pulse echo", {0.003, 0.35, 0.5, 0.4}, true, Colour{.cutoff = 96, .resonance = 10});
    const int steel = addVoice(s, "Steel stabs", synth::fm("steel", {1, 3, 2, 1.3, 3.6, 0.025, 52, 84}),
                               {0.002, 0.16, 0.2, 0.2}, 20, true,
                               Colour{.cutoff = 92, .resonance = 44, .sweepFrom = 30, .sweepTo = -14, .sweepSeconds = 0.1});
    const int bass = addVoice(s, "Piston bass", synth::tone("bass", {synth::Wave::Saw, 48, 12, 24, 64}),
                              {0.002, 0.14, 0.45, 0.04}, 44, false,
                              Colour{.cutoff = 60, .resonance = 48, .sweepFrom = 30, .sweepTo = -6, .sweepSeconds = 0.14});
    // The pad open and at a real level, five detuned saws: the hall the engine stands in.
    const int pad = addVoice(s, "Brine pad", synth::pad("pad", {synth::Wave::Saw, 28, 5, 72, 0}),
                             {0.4, 0.8, 0.85, 1.8}, 44, true,
                             Colour{.cutoff = 110, .sweepFrom = -10, .sweepTo = 14, .sweepSeconds = 1.6, .sway = 10, .swaySeconds = 7});
    const int keys = addVoice(s, "Tide keys", synth::fm("keys", {1, 2, 1, 0.8, 2.4, 0.05, 48, 84}),
                              {0.002, 0.7, 0.4, 0.6}, 26, true, Colour{.cutoff = 100, .resonance = 8});
    // A bowed line in the middle register, swelling into each note.
    const int bow = addVoice(s, "Bowed counter", synth::tone("bow", {synth::Wave::Saw, 32, 10, 48, 76}),
                             {0.15, 0.4, 0.8, 0.7}, 30, true,
                             Colour{.cutoff = 84, .resonance = 12, .vibratoDepth = 4, .vibratoSpeed = 18, .vibratoRate = 80});
    // The tide itself: a long hiss of water, 2-6 kHz, swelling with each bar from the side the
    // lead is not on. Every part of it is noise, held in a ping-pong loop of 0.7 s.
    const int wash = addVoice(s, "Tide wash",
                              synth::single(synth::cymbal("wash", {.seconds = 1.2, .loopSeconds = 0.6, .attackSeconds = 0.3,
                                                                    .decaySeconds = 0.5, .heldLevel = 0.7, .strike = 0,
                                                                    .lowHz = 1900, .brightHz = 7000, .darkHz = 5200,
                                                                    .darkenSeconds = 0.6, .metallic = 0, .rate = 16000, .seed = 61})),
                              {0.9, 1.4, 0.55, 1.2}, 8, true);
    // Voices humming on "oo" from the shore, three to a part, in the low tide and the last surge.
    const int choir = addVoice(s, "Shore choir",
                               synth::ensemble("choir", {.wave = synth::Wave::Saw, .maxHarmonics = 20, .voices = 3,
                                                         .cyclesPerLoop = 64, .vowel = synth::Vowel::Oo, .lowNote = 55,
                                                         .highNote = 79}),
                               {0.6, 1.2, 0.8, 1.4}, 30, true, Colour{.cutoff = 112, .sway = 6, .swaySeconds = 9});
    const int buoy = addVoice(s, "Bell buoy", synth::fm("buoy", {1, 7, 2, 0.7, 2.4, 0.04, 60, 92}),
                              {0.002, 1.6, 0.0, 0.6}, 30, true, Colour{.cutoff = 96});
    KitSounds sounds;
    sounds.kick = {170, 58, 0.025, 0.14, 0.34, 0.6, 2.1};
    sounds.snare = {210, 380, 0.03, 0.07, 1.0, 1500, 11000, 0.2};
    sounds.clap = true;
    sounds.clapSpec = {1600, 0.05, 0.2};
    sounds.metal = {4000, 15000, 0.95, 4096, 47};
    sounds.tom = {120, 2.0, 0.12, 0.3};
    sounds.level = 50;
    sounds.cymbalLevel = 38;
    const score::Kit kit = addKit(s, sounds);

    // The stage: the lead right of centre, its echo left of it; the keys and the bowed line
    // left, the steel stabs right; the pad's three voices across the width; the bell buoy far
    // left; the tickers at either side; bass and kick in the middle, the snare a little right.
    const int chLead = s.channel(48), chEcho = s.channel(18);
    const int chSteel1 = s.channel(38), chSteel2 = s.channel(46), chSteel3 = s.channel(54);
    const int chKeys1 = s.channel(10), chKeys2 = s.channel(16), chKeys3 = s.channel(22);
    const int chPad1 = s.channel(6), chPad2 = s.channel(32), chPad3 = s.channel(58);
    const int chBow = s.channel(24), chBass = s.channel(42), chKick = s.channel(16), chSnare = s.channel(44);
    const int chTickL = s.channel(10), chTickR = s.channel(54), chPerc = s.channel(40), chBuoy = s.channel(12);
    const int chWash = s.channel(24);
    const std::vector<int> choirs = {s.channel(14), s.channel(34)};
    const std::vector<int> steels = {chSteel1, chSteel2, chSteel3};
    const std::vector<int> keyboard = {chKeys1, chKeys2, chKeys3};
    const std::vector<int> pads = {chPad1, chPad2, chPad3};

    const score::Voice leadVoice{lead, 62, 0, 6, 8, 0x42, 2};
    const score::Voice steelVoice{steel, 38};
    const score::Voice bassVoice{bass, 54};
    const score::Voice padVoice{pad, 40};
    const score::Voice keysVoice{keys, 44};
    const score::Voice bowVoice{bow, 44};
    const score::Voice buoyVoice{buoy, 40};
    const score::Voice washVoice{wash, 40};
    const score::Voice choirVoice{choir, 40};

    const int bar = s.rowsPerBar();   // 28 rows
    auto at = [&](int b) { return s.bar(b); };
    // Templates are written in their eighth-note groups, 6+6+4+6+6 rows.
    auto bars = [](std::string t) {
        std::erase(t, '|');
        return t;
    };

    // The intro walks its bass down from C before anything settles; the theme and the surge
    // change on the fifth beat as well as the first, and hold some chords two bars.
    const score::Progression intro = onGroups(score::Progression("Cm,Cm/Bb Abmaj7,G7sus4 Fm7,Fm7/Ab G7sus4,G7", bar), bar);
    const score::Progression theme = onGroups(
        score::Progression("Cm Abmaj7,Bb Eb/G Fm7,G7sus4 Abmaj7 Bb,Bb/D Eb Fm7,Fm7/Eb Dm7b5,G7 Cm", bar), bar);
    const score::Progression surge = onGroups(
        score::Progression("Abmaj7 Abmaj7/G Fm9,Fm9/Eb Dbmaj7,Bb Ebmaj7 Dbmaj7,Bbm7 G7sus4 G7", bar), bar);
    const score::Progression lowTide = onGroups(score::Progression("Fm Fm/Eb Dbmaj7 Bb/D,Bb G7sus4,G7", bar), bar);
    const score::Progression coda = onGroups(score::Progression("Fm7,G7sus4 Abmaj7,G7", bar), bar);

    const std::string stabs = bars("x.....|x.....|x...|x.....|x.....");
    const std::string stabsBusy = bars("x..x..|x.....|x.x.|x.....|x..x..");
    const std::string stabsLate = bars("..x...|x..x..|..x.|x.....|..x.x.");
    const std::string pistons = bars("R..O..|R..O..|R.O.|R..O..|R.5.OL");
    const std::string pistonsWalk = bars("R..O..|R.5...|R.O.|R..3..|R.5.OL");
    const std::string kicks = bars("k.....|k.....|....|k.....|...k..");
    const std::string kicksBusy = bars("k.....|k..k..|....|k.....|k..k..");
    const std::string snares = bars("......|......|S...|......|s....g");
    const std::string ticksL = bars("H.h.h.|H.h.h.|H.h.|H.h.h.|H.h.hh");
    const std::string ticksR = bars("..o...|..h.h.|..o.|..h...|o...h.");
    // The keys comp across the groups, answering the stabs: on the group's second eighth.
    const std::string comp[] = {bars("..x...|.x....|.x..|..x...|.x..x."), bars("x.....|...x..|..x.|x.....|...x..")};

    // The wash rises again with every bar.
    auto tide = [&](int b, int bars_) {
        for (int k = 0; k < bars_; ++k) s.note(chWash, at(b + k), 60, washVoice);
    };
    auto engine = [&](int b, int bars_, const score::Progression& p, bool full, int pass) {
        s.chords(steels, at(b), bars_ * bar, p, steelVoice, 60, !full ? stabs : pass == 0 ? stabsBusy : stabsLate);
        s.bass(chBass, at(b), bars_ * bar, p, pass == 0 ? pistons : pistonsWalk, bassVoice, 33);
        s.drums(chKick, at(b), bars_ * bar, pass == 0 ? kicks : kicksBusy, kit);
        s.drums(chTickL, at(b), bars_ * bar, ticksL, kit);
        s.chords(pads, at(b), bars_ * bar, p, padVoice, 53);
        tide(b, bars_);
        if (full) {
            s.drums(chSnare, at(b), bars_ * bar, snares, kit);
            s.drums(chTickR, at(b), bars_ * bar, ticksR, kit);
            s.chords(keyboard, at(b), bars_ * bar, p, keysVoice, 55, comp[pass]);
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

    // The lead's ten-bar theme and eight-bar surge, one bar of seven beats a line: steps,
    // repeated notes and a few real leaps; the returns answer with new bars.
    const std::vector<std::string> themeBars = {
        "G5:3 G5:3 Ab5:2 G5:4 r:2 Eb6:3 D6:3 C6:2 G5:6", "r:2 Ab5:1 Bb5:1 C6:2 C6:4 Bb5:2 Ab5:4 G5:6 ~F5:6",
        "G5:3 Bb5:3 Bb5:2 C6:4 r:2 Eb6:3 F6:3 G6:2 ~F6:6", "Eb6:4 D6:2 C6:4 C6:2 Ab5:4 r:2 Bb5:1 C6:1 D6:8",
        "Eb6:6 Eb6:6 D6:4 C6:3 Bb5:3 C6:6", "Bb5:3 C6:3 D6:2 F6:4 r:2 Eb6:3 D6:1 Eb6:1 D6:1 C6:1 Bb5:7",
        "Eb6:3 D6:3 Eb6:2 ~G6:4 F6:2 Eb6:4 D6:4 Bb5:6", "C6:6 ~Bb5:6 Ab5:4 Ab5:6 G5:6",
        "F5:3 F5:3 Ab5:2 G5:4 r:2 F5:3 G5:3 Ab5:2 B5:6", "C6:12 r:2 C6:2 D6:2 Eb6:2 G6:4 r:4"};
    const std::vector<std::pair<int, std::string>> themeReturn = {
        {2, "G5:3 Bb5:3 Bb5:2 C6:4 r:2 G6:3 G6:3 F6:2 ~Eb6:6"}, {3, "C6:4 C6:2 D6:4 Eb6:2 F6:4 r:2 G6:1 F6:1 D6:8"},
        {6, "G6:3 G6:3 F6:2 ~Eb6:4 D6:2 Eb6:4 G6:4 Bb6:6"}, {7, "Ab6:6 ~G6:6 F6:4 Eb6:6 C6:6"}};
    const char* themeOrnaments = "gA5@8 J47@112:4 gG6@148 J47@168:3 gC6@246";
    const std::vector<std::string> surgeBars = {
        "C6:8 C6:6 Bb5:2 C6:4 Eb6:8", "C6:8 Eb6:6 D6:2 C6:4 G5:8", "Ab5:6 G5:6 F5:4 ~G5:6 Ab5:2 C6:4",
        "C6:12 C6:2 D6:2 D6:2 C6:2 Bb5:8", "Bb5:8 Bb5:4 C6:4 D6:6 Eb6:6", "F6:6 Eb6:6 Db6:4 C6:6 Db6:6",
        "C6:6 C6:6 D6:4 F6:12", "Eb6:8 D6:8 C6:4 B5:8"};
    const std::vector<std::pair<int, std::string>> surgeReturn = {
        {4, "G6:8 G6:4 F6:4 Eb6:6 Bb5:6"}, {5, "Ab5:6 C6:6 F6:4 Eb6:6 Db6:6"}, {6, "C6:6 D6:6 Eb6:4 F6:12"}};
    const char* surgeOrnaments = "J0C@16:4 gAb5@62 J58@84:6 Q03@136:2 J47@162:6 gEb6@204";
    // The bowed counter-line: long notes on the chords' upper tones, moving where the lead holds.
    const char* bowTheme = "1.........................2.";
    const char* bowSurge = "2...............1...........";

    // Intro: the kick and a ticker count the groups, the bass walks down under the stabs, the
    // pad and the bowed line come in on the second pass.
    s.drums(chKick, at(0), 2 * bar, kicks, kit);
    s.drums(chTickL, at(0), 2 * bar, bars("h.....|h.....|h...|h.....|h....."), kit);
    s.bass(chBass, at(0), 2 * bar, intro, bars("R..R..|R.....|R.R.|R..R..|R....."), bassVoice, 33);
    s.dynamics(chBass, at(0), 2 * bar, 0.6, 0.9);
    engine(2, 2, intro, false, 0);
    s.arpeggio(chBow, at(2), 2 * bar, intro, bowTheme, bowVoice, 50);
    fill(3);

    // The theme, ten bars, the lead echoed across the field.
    auto themePass = [&](int b, int pass) {
        crash(b);
        engine(b, 10, theme, true, pass);
        s.melody(chLead, at(b), line(themeBars, pass == 0 ? decltype(themeReturn){} : themeReturn), leadVoice);
        phrasing::ornaments(s, chLead, at(b), themeOrnaments, leadVoice);
        s.echo(chLead, chEcho, at(b), 10 * bar - 6, pass == 0 ? 6 : 4, 0.3, echo);
        if (pass == 1) {
            s.arpeggio(chBuoy, at(b), 10 * bar, theme, bars("......|..0...|....|..2...|......"), buoyVoice, 66);
            s.arpeggio(chBow, at(b), 10 * bar, theme, bowTheme, bowVoice, 50);
        }
        fill(b + 9);
    };
    auto surgePass = [&](int b, int pass) {
        crash(b);
        engine(b, 8, surge, true, pass);
        s.melody(chLead, at(b), line(surgeBars, pass == 0 ? decltype(surgeReturn){} : surgeReturn), leadVoice);
        phrasing::ornaments(s, chLead, at(b), surgeOrnaments, leadVoice);
        s.echo(chLead, chEcho, at(b), 8 * bar - 6, 6, 0.3, echo);
        s.arpeggio(chBow, at(b), 8 * bar, surge, pass == 0 ? bowSurge : bowTheme, bowVoice, 50);
        fill(b + 7);
    };
    themePass(4, 0);
    surgePass(14, 0);

    // Low tide, five bars: the stabs and the kick stop, the buoy rings over pad, keys and pistons.
    s.release(chLead, at(22));
    for (int ch : steels) s.release(ch, at(22));
    s.chords(pads, at(22), 5 * bar, lowTide, padVoice, 53);
    s.chords(choirs, at(22), 5 * bar, lowTide, choirVoice, 60);
    s.dynamics(choirs, at(22), 5 * bar, 0.7, 1.0);
    for (int ch : choirs) s.release(ch, at(27));
    tide(22, 5);
    s.chords(keyboard, at(22), 5 * bar, lowTide, keysVoice, 55, bars("x.....|......|....|x.....|......"));
    s.dynamics(keyboard, at(22), 5 * bar, 0.6, 0.8);
    s.bass(chBass, at(22), 5 * bar, lowTide, bars("R.....|......|....|R.....|......"), bassVoice, 33);
    s.drums(chTickL, at(22), 5 * bar, bars("h.....|h.....|h...|h.....|h....."), kit);
    s.drums(chPerc, at(22), 4 * bar, bars("f.....|......|....|m.....|......"), kit);
    s.melody(chBuoy, at(22),
             "C6:10 Ab5:4 F5:14 | Eb5:6 G5:6 C6:4 Bb5:12 | Ab5:10 F5:4 Db5:14 | D5:6 F5:6 Bb5:4 ~C6:12 |"
             "F5:6 G5:6 C6:4 D6:12",
             buoyVoice);
    s.echo(chBuoy, chLead, at(22), 5 * bar - 6, 6, 0.5);
    s.chords(steels, at(25), 2 * bar, lowTide, steelVoice, 60, bars("x.....|......|x...|......|x....."));
    s.dynamics(steels, at(25), 2 * bar, 0.3, 0.9);
    s.drums(chSnare, at(26), bar, bars("......|......|s...|s.s.s.|ssSSSS"), kit);
    s.dynamics(chSnare, at(26), bar, 0.4, 1.0);
    s.command(chKick, at(22), 'V', 0x58);
    s.command(chKick, at(27), 'V', 0x80);
    s.release(chBuoy, at(27));

    themePass(27, 1);
    surgePass(37, 1);
    s.chords(choirs, at(37), 8 * bar, surge, choirVoice, 60);
    for (int ch : choirs) s.release(ch, at(45));

    // The engine winds down over two bars and lands on C major, which rings out.
    crash(45);
    engine(45, 2, coda, false, 0);
    s.chords(keyboard, at(45), 2 * bar, coda, keysVoice, 55, comp[1]);
    s.dynamics(steels, at(45), 2 * bar, 1.0, 0.5);
    s.dynamics(chTickL, at(45), 2 * bar, 1.0, 0.3);
    s.arpeggio(chBow, at(45), 2 * bar, coda, bowSurge, bowVoice, 50);
    s.melody(chLead, at(45), "G5:3 G5:3 Ab5:2 G5:4 r:2 Eb6:3 D6:3 C6:2 B5:6 | C6:16 D6:6 ~B5:6", leadVoice);
    s.echo(chLead, chEcho, at(45), 2 * bar, 6, 0.3, echo);
    s.release(chLead, at(47));
    const score::Progression home("C", bar);
    s.chords(steels, at(47), 1, home, steelVoice, 60, "x");
    s.chords(pads, at(47), 1, home, padVoice, 53);
    tide(47, 1);
    s.chords(keyboard, at(47), 1, home, keysVoice, 55, "x");
    s.arpeggio(chBow, at(47), 1, home, "1", bowVoice, 50);
    s.melody(chLead, at(47) + 2, "C6:2 G6:12", leadVoice);
    s.bass(chBass, at(47), 1, home, "R", bassVoice, 33);
    s.drums(chKick, at(47), 1, "K", kit);
    s.drums(chPerc, at(47), 1, "C", kit);
    for (int ch : {chPad1, chPad2, chPad3, chBow, chLead, chKeys1, chKeys2, chKeys3, chWash}) s.release(ch, at(47) + 16);
    for (int ch : {chBass, chSteel1, chSteel2, chSteel3}) s.release(ch, at(47) + 8);
    s.metre(at(48), 3);   // the last chord rings through a bar of three
    return s.finish(at(48) + 12, 48);
}

}  // namespace album
