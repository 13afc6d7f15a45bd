// Midnight Circuit: F sharp minor, 172 BPM, drum and bass. Breaks built from single hits, a
// detuned bass that beats against itself, a resonant lead whose filter snaps shut after each
// attack, chip arpeggios and stuttering retriggers; a Phrygian G over the tonic pedal opens and
// closes it. Under the lead a band fills the middle: a wide pad, electric keys skanking on the
// off-beats, a glass counter-line; the harmony turns on beat three and arrives an eighth early.
// Form: intro 8, build 4, drop 16, second theme 12, breakdown 10 (half time), rise 3, drop 16,
// second theme 12, coda 6; the second drop and theme come back with new lines and new comping.
#include <initializer_list>
#include <string>
#include <vector>

#include "album.h"

namespace album {
namespace {

// The chord changes on the bar lines listed move `rows` earlier: the harmony arrives on the
// last eighth of the bar before, ahead of the downbeat.
score::Progression anticipate(score::Progression p, std::initializer_list<int> bars, int rows, int rowsPerBar) {
    for (auto& c : p.chords)
        for (int b : bars)
            if (b > 0 && c.row == b * rowsPerBar) c.row -= rows;
    return p;
}

// A lead line of one bar a string, with some bars swapped for others on a return.
std::string lines(const std::vector<std::string>& bars, const std::vector<std::pair<int, std::string>>& swaps = {}) {
    std::vector<std::string> out = bars;
    for (const auto& [i, text] : swaps) out.at(static_cast<size_t>(i)) = text;
    std::string joined;
    for (const auto& b : out) joined += b + " | ";
    return joined;
}

}  // namespace

score::Composition midnightCircuit() {
    score::Song s("Midnight Circuit",
                  "The fastest hour of the night: breaks cut from single hits,\n"
                  "a bass that beats against itself, and a lead that snaps\n"
                  "through the city's lights at a hundred and seventy-two.\n"
                  "Key: F sharp minor, 172 BPM.",
                  172);

    // Resonant and bright on the attack, the filter closing within a quarter of a second.
    const int lead = addVoice(s, "Circuit lead", synth::tone("lead", {synth::Wave::Pulse25, 40, 14, 60, 96}),
                              {0.002, 0.3, 0.7, 0.08}, 62, false,
                              Colour{.cutoff = 80, .resonance = 30, .vibratoDepth = 5, .vibratoSpeed = 28, .vibratoRate = 40,
                                     .contour = {{0, 32}, {0.05, 30}, {0.3, -4}, {0.8, -16}}});
    const int echo = addCopy(s, lead, "Circuit echo", {0.002, 0.3, 0.5, 0.3}, true,
                             Colour{.cutoff = 64, .resonance = 24, .contour = {{0, 20}, {0.3, -10}}});
    const int bass = addVoice(s, "Reese bass", synth::pad("reese", {synth::Wave::Saw, 16, 3, 48, 0}),
                              {0.004, 0.4, 0.8, 0.06}, 42, false,
                              Colour{.cutoff = 54, .resonance = 36, .sweepFrom = 22, .sweepTo = -4, .sweepSeconds = 0.5});
    const int chip = addVoice(s, "Chip arp", synth::tone("chip", {synth::Wave::Pulse12, 24, 0, 60, 100}),
                              {0.002, 0.12, 0.35, 0.2}, 34, true,
                              Colour{.cutoff = 96, .resonance = 40, .sweepFrom = 20, .sweepTo = -4, .sweepSeconds = 0.12});
    // The pad wide open and at a real level: the room the band plays in.
    const int pad = addVoice(s, "Night pad", synth::pad("pad", {synth::Wave::Saw, 28, 5, 60, 0}),
                             {0.5, 1.0, 0.85, 1.6}, 46, true,
                             Colour{.cutoff = 112, .resonance = 0, .sweepFrom = -12, .sweepTo = 14, .sweepSeconds = 2.0,
                                    .sway = 12, .swaySeconds = 5.6});
    const int glass = addVoice(s, "Glass", synth::fm("glass", {2, 7, 2, 0.8, 2.5, 0.03, 72, 100}),
                               {0.002, 0.6, 0.0, 0.5}, 36, true, Colour{.cutoff = 100});
    // Electric keys: a tine on the attack, a round body that rings under the next chord.
    const int keys = addVoice(s, "Circuit keys", synth::fm("keys", {1, 1, 1, 1.1, 2.6, 0.05, 48, 84}),
                              {0.002, 0.9, 0.45, 0.5}, 24, true, Colour{.cutoff = 104, .resonance = 10});
    KitSounds sounds;
    sounds.kick = {210, 55, 0.025, 0.12, 0.3, 0.6, 2.2};
    sounds.snare = {230, 410, 0.03, 0.08, 0.95, 1500, 11000, 0.22};
    sounds.metal = {3500, 14000, 0.35, 4096, 29};
    sounds.level = 46;
    sounds.cymbalLevel = 40;
    // A shaker low enough to fill the upper middle (2-6 kHz once the kit's metal tints it),
    // running in sixteenths under the breaks from the side the lead is not on.
    sounds.shaker = true;
    sounds.shakerSpec.seconds = 0.3;
    sounds.shakerSpec.decaySeconds = 0.08;
    sounds.shakerSpec.lowHz = 3000;
    sounds.shakerSpec.brightHz = 11000;
    sounds.shakerSpec.darkHz = 10000;
    sounds.shakerSpec.grain = 0.5;
    sounds.shakerSpec.seed = 15;
    const score::Kit kit = addKit(s, sounds);

    // A stage: the lead left of centre, its echo right of it; the keys right, the glass and
    // the chip arpeggio further right; the pad's three voices across the whole width; the bass
    // and kick in the middle, the snare a little right, the ride left and the hats just left of centre.
    const int chLead = s.channel(20), chEcho = s.channel(40), chChip = s.channel(52), chGlass = s.channel(46);
    const int chPad1 = s.channel(8), chPad2 = s.channel(30), chPad3 = s.channel(56);
    const int chKeys1 = s.channel(36), chKeys2 = s.channel(42), chKeys3 = s.channel(48);
    const int chBass = s.channel(38), chKick = s.channel(24), chSnare = s.channel(40);
    const int chGhost = s.channel(24), chHats = s.channel(30), chRide = s.channel(16), chPerc = s.channel(34);
    const int chShaker = s.channel(37);
    const std::vector<int> pads = {chPad1, chPad2, chPad3};
    const std::vector<int> keyboard = {chKeys1, chKeys2, chKeys3};

    const score::Voice leadVoice{lead, 60, 0, 4, 6, 0x44, 1};
    const score::Voice bassVoice{bass, 54};
    const score::Voice chipVoice{chip, 34};
    const score::Voice padVoice{pad, 40};
    const score::Voice glassVoice{glass, 40};
    const score::Voice keysVoice{keys, 44};

    const int bar = s.rowsPerBar();
    auto at = [&](int b) { return s.bar(b); };
    // The drop turns on beat three every other bar; the second theme and the breakdown walk
    // their basses down under two-bar chords, and some changes arrive an eighth early.
    const score::Progression drop = anticipate(
        score::Progression("F#m9 F#m9,E/G# Amaj7 Bm9,C#7sus4 Dmaj9 Dmaj9,E6 C#7sus4,C#7 F#m9,F#m9/E", bar), {2, 4, 6}, 2, bar);
    const score::Progression second = anticipate(
        score::Progression("Bm9 E9,E9/D Amaj7/C# Dmaj7 G#m7b5,C#7 F#m9 F#m9/E Dmaj7,C#m7 Bm7 Bm7/A Gmaj7 C#7sus4,C#7", bar),
        {3, 5, 9, 11}, 2, bar);
    const score::Progression dark = anticipate(
        score::Progression("Dmaj9 C#m7 Bm9 Bm9/A Gmaj7 Gmaj7,F#m9 Em9 Dmaj9,Amaj7/C# C#7sus4 C#7", bar), {2, 4, 6}, 2, bar);
    const score::Progression rise("Gmaj7/F# G/F# C#7", bar);
    const score::Progression coda("F#m9 Gmaj7/F# F#m9 Gmaj7/F# F#m9 F#m9", bar);

    // The drop's sixteen bars; the return swaps the second half of each eight for new answers.
    const std::vector<std::string> dropBars = {
        "F#5:2 r:1 F#5:1 G#5:2 G#5'A5:4 A5:2 G#5:1 A5:1 C#6:2", "E6:3 D6:3 C#6:2 B5'C#6:6 B5:1 A5:1",
        "B5:2 B5:1 C#6:1 D6:2 E6:4 F#6:4 r:2", "F#6:6j37 r:2 E6:2 D6:2 C#6:4",
        "A5:3 B5:3 C#6:2 r:2 C#6:2 E6:2 F#6:2", "E6:2 r:1 E6:1 D6:2 C#6:4q34 r:2 B5:2 C#6:2",
        "D6:4 C#6:2 D6:2 ~E6:6 r:2", "E#6:2 D6:2 C#6:2 B5:2 C#6:6 r:2",
        "F#5:2 r:1 F#5:1 G#5:2 A5:4 C#6:2 B5:1 A5:1 E6:2", "D6:3 C#6:3 B5:2 A5:6 G#5:1 A5:1",
        "B5:2 C#6:1 D6:1 E6:2 F#6:4 D6:4 r:2", "C#6:6t r:2 E6:2 F#6:2 A6:4",
        "B6:3 A6:3 F#6:2 r:2 F#6:2@3 E6:2 F#6:2", "G#6:4w F#6:2 E6:2 E6:4 C#6:4",
        "D6:1 E6:1 F#6:1 G#6:1 A6:1 B6:1 C#7:2 A6:8", "G#6:8t1 F#6:4 r:4"};
    const std::vector<std::pair<int, std::string>> dropReturn = {
        {4, "C#6:2 C#6:2 E6:2 F#6:4 E6:2 C#6:2 B5:2"}, {5, "C#6:6w r:2 E6:2 E6:1 D6:1 C#6:2 B5:2"},
        {6, "A5:4 B5:2 C#6:2 ~D6:6 r:2"}, {7, "C#6:2 B5:2 A5:2 G#5:2 A5:6 r:2"},
        {12, "B6:2 B6:1 A6:1 G#6:2 F#6:4 E6:4 r:2"}, {13, "E6:2 F#6:2 G#6:4w E6:4 C#6:4"},
        {14, "D6:4 E6:2 F#6:2 G#6:2 A6:2 B6:2 C#7:2"}, {15, "C#7:8 ~A6:4 G#6:2 r:2"}};
    const std::vector<std::string> secondBars = {
        "D6:2 D6:3 C#6:3 B5:4 B5:1 C#6:3", "r:2 D6:2 D6:2 E6:4 G#6:3 F#6:3", "E6:5 ~A6:5 G#6:3 E6:3", "F#6:6 E6:2 F#6:2 A6:6",
        "G#6:2 G#6:3 F#6:3 E#6:5 C#6:3", "F#6:6 ~G#6:4 A6:3 G#6:3", "A6:8 G#6:4 F#6:4", "D6:5 C#6:3 C#6:4 r:4",
        "F#6:3 E6:3 D6:2 C#6'D6:8", "C#6:3 D6:3 E6:2 ~F#6:8", "F#6:4 E6:4 D6:4 B5:4", "C#6:6 C#6:2 r:8"};
    const std::vector<std::pair<int, std::string>> secondReturn = {
        {8, "B5:2 B5:2 C#6:2 D6:2 E6:4 F#6:4"}, {9, "G#6:3 F#6:3 E6:2 E6:8t"}, {10, "D6:4 D6:2 E6:2 F#6:4 B6:4"},
        {11, "A6:6 G#6:2 r:8"}};
    const char* dropArps[] = {"0120312031204213", "0.1.2.3.4.3.2.1."};
    const char* glassLine =
        "F#6:8 A6:8 | G#6:12 E6:4 | F#6:6 E6:2 D6:8 | C#6:16 | B5:8 D6:8 | A6:12 F#6:4 | G6:8 B6:8 | A6:16 | G#6:16 | E#6:16";
    // The glass's counter-line under the returning drop: long notes where the lead is busy.
    const char* glassCounter =
        "C#6:16 | B5:8 C#6:8 | E6:16 | D6:8 C#6:8 | F#6:16 | E6:8 D6:8 | C#6:8 E#6:8 | F#6:16 |"
        "A6:16 | G#6:8 F#6:8 | E6:16 | F#6:8 A6:8 | G#6:16 | E6:8 G#6:8 | A6:16 | G#6:16";

    constexpr int bassRoot = 35;
    auto crash = [&](int b) { s.drums(chPerc, at(b), 1, "C", kit); };
    // The break: kick on one and the "and" of two, snare on two and four, ghosts between.
    auto breaks = [&](int b, int bars, int variant) {
        static const char* kicks[] = {"k.........k.....", "k.k.......k..k..", "k.........k..k.k"};
        static const char* ghosts[] = {".......g.g.....g", "..g....g.g..g...", ".g.....g...g..g."};
        static const char* hats[] = {"h.hhh.h.h.hHh.ho", "h.h.o.h.h.h.o.hh", "hhh.h.hhh.h.hoh."};
        s.drums(chKick, at(b), bars * bar, kicks[variant], kit);
        s.drums(chSnare, at(b), bars * bar, "....S.......S...", kit);
        s.drums(chGhost, at(b), bars * bar, ghosts[variant], kit);
        s.drums(chHats, at(b), bars * bar, hats[variant], kit);
        s.drums(chRide, at(b), bars * bar, variant == 2 ? "r.r.r..rr.r.r..r" : "r...r...r...r...", kit);
        s.drums(chShaker, at(b), bars * bar, variant == 1 ? "xxXxxxXxxxXxxXxx" : "xXxxxXxxxXxxxXxX", kit);
    };
    // The last bar of a phrase: the snare stutters on a retrigger.
    auto roll = [&](int b, int param) {
        s.drums(chSnare, at(b), bar, "....S.....S.S.S.", kit);
        s.drums(chGhost, at(b), bar, "..g....g........", kit);
        s.command(chSnare, at(b) + 12, 'Q', param);
        s.command(chSnare, at(b) + 14, 'Q', param);
        s.drums(chPerc, at(b) + 8, 8, "t.t.m.f.", kit);
    };
    // Keys comping: off-beat skanks the first time, a pushed two-and-four the second.
    const char* skank[] = {"..x...x-..x..x..", "x.....x.-.x...x.", "x.......x......."};
    auto dropAt = [&](int b, int pass) {
        crash(b);
        s.chords(pads, at(b), 16 * bar, drop, padVoice, 54);
        s.chords(keyboard, at(b), 16 * bar, drop, keysVoice, 54, skank[pass]);
        s.bass(chBass, at(b), 16 * bar, drop, pass == 0 ? "R.......R..R..R.R.....O.R..5..R." : "R..R....R.O...R.R....R.-.R.5..R.",
               bassVoice, bassRoot);
        s.arpeggio(chChip, at(b), 16 * bar, drop, dropArps[pass], chipVoice, 66);
        breaks(b, 7, pass == 0 ? 0 : 2);
        roll(b + 7, 0x22);
        breaks(b + 8, 7, 1);
        roll(b + 15, 0x12);
        s.melody(chLead, at(b), lines(dropBars, pass == 0 ? decltype(dropReturn){} : dropReturn), leadVoice);
        s.echo(chLead, chEcho, at(b), 16 * bar - 3, 3, 0.3, echo);
        if (pass == 1) s.melody(chGlass, at(b), glassCounter, glassVoice);
    };
    auto secondAt = [&](int b, int pass) {
        crash(b);
        s.chords(pads, at(b), 12 * bar, second, padVoice, 54);
        s.chords(keyboard, at(b), 12 * bar, second, keysVoice, 54, skank[pass + 1]);
        s.bass(chBass, at(b), 12 * bar, second, "R.......5.....R.O.......R..R..R.", bassVoice, bassRoot);
        s.arpeggio(chChip, at(b), 12 * bar, second, pass == 0 ? "0.2.1.3." : "3.2.1.0.1.2.", chipVoice, 66);
        breaks(b, 11, pass == 0 ? 1 : 2);
        roll(b + 11, 0x13);
        s.melody(chLead, at(b), lines(secondBars, pass == 0 ? decltype(secondReturn){} : secondReturn), leadVoice);
        s.echo(chLead, chEcho, at(b), 12 * bar - 4, pass == 0 ? 4 : 6, 0.3, echo);
        s.arpeggio(chGlass, at(b), 12 * bar, second, pass == 0 ? "3.......2......." : "2.......3...1...", glassVoice, 74);
        // The chip arpeggio crosses to the other side for the second half of every other bar.
        for (int k = pass; k < 12; k += 2) {
            s.command(chChip, at(b + k) + 8, 'X', 0x70);
            s.command(chChip, at(b + k + 1), 'X', 0xD0);
        }
    };

    // Intro: the Phrygian pedal, the pad's filter opening, hats and ride, the chip arpeggio
    // and the keys faded in.
    s.chords(pads, at(0), 12 * bar, coda, padVoice, 54);
    s.dynamics(pads, at(0), 4 * bar, 0.5, 1.0);
    s.chords(keyboard, at(4), 8 * bar, coda, keysVoice, 54, skank[2]);
    s.dynamics(keyboard, at(4), 8 * bar, 0.4, 0.9);
    s.drums(chHats, at(0), 8 * bar, "h...h...h...h.h.", kit);
    s.dynamics(chHats, at(0), 8 * bar, 0.5, 1.0);
    s.drums(chRide, at(4), 4 * bar, "r...r...r...r...", kit);
    s.drums(chShaker, at(4), 4 * bar, "x.x.X.x.x.x.X.x.", kit);
    s.dynamics(chShaker, at(4), 4 * bar, 0.4, 0.9);
    s.arpeggio(chChip, at(4), 8 * bar, coda, dropArps[0], chipVoice, 66);
    s.dynamics(chChip, at(4), 8 * bar, 0.3, 1.0);
    s.melody(chGlass, at(2), "C#7:8 A6:8 | G6:16 | C#7:8 A6:8 | G#6:8 F#6:8", glassVoice);
    // Build: the bass and the break come in, the snare stutters into the drop.
    s.bass(chBass, at(8), 4 * bar, coda, "R...............", bassVoice, bassRoot);
    s.drums(chKick, at(8), 3 * bar, "k.........k.....", kit);
    s.drums(chSnare, at(8), 2 * bar, "....s.......s...", kit);
    s.drums(chSnare, at(10), bar, "s...s...s.s.s.s.", kit);
    s.drums(chSnare, at(11), bar, "s.s.s.s.S.S.S.S.", kit);
    s.command(chSnare, at(11) + 8, 'Q', 0x23);
    s.command(chSnare, at(11) + 12, 'Q', 0x12);
    s.dynamics(chSnare, at(8), 4 * bar, 0.4, 1.0);
    s.melody(chLead, at(11), "r:8 C#6:2 E6:2 G#6:2 E#6:2", leadVoice);

    dropAt(12, 0);
    crash(20);
    secondAt(28, 0);

    // Breakdown: half time, ten bars, the glass over the pad and keys; the lead's echo alone
    // answers.
    crash(40);
    s.command(chPerc, at(40), 'V', 0x58);
    s.chords(pads, at(40), 10 * bar, dark, padVoice, 54);
    s.chords(keyboard, at(40), 10 * bar, dark, keysVoice, 54, "x.......x..x....");
    s.dynamics(keyboard, at(40), 10 * bar, 0.7, 0.9);
    s.bass(chBass, at(40), 10 * bar, dark, "R.......-.....R.", bassVoice, bassRoot);
    s.dynamics(chBass, at(40), 10 * bar, 0.8, 0.8);
    s.melody(chGlass, at(40), glassLine, glassVoice);
    s.echo(chGlass, chEcho, at(40), 10 * bar - 6, 6, 0.4);
    s.drums(chKick, at(44), 6 * bar, "k...............", kit);
    s.drums(chSnare, at(44), 6 * bar, "........s.......", kit);
    s.drums(chHats, at(44), 6 * bar, "..h...h...h...h.", kit);
    s.drums(chShaker, at(44), 6 * bar, "x.x.X.x.x.x.X.xx", kit);
    s.dynamics({chKick, chSnare, chHats, chShaker}, at(44), 6 * bar, 0.7, 1.0);
    // The chip arpeggio joins for the breakdown's last four bars, on their chords.
    const score::Progression darkTail("Em9 Dmaj9,Amaj7/C# C#7sus4 C#7", bar);
    s.arpeggio(chChip, at(46), 4 * bar, darkTail, "0.1.2.3.", chipVoice, 66);
    s.dynamics(chChip, at(46), 4 * bar, 0.3, 0.8);

    // Rise: three bars, the Phrygian chord over the pedal and the dominant.
    s.command(chPerc, at(50), 'V', 0x80);
    s.chords(pads, at(50), 3 * bar, rise, padVoice, 54);
    s.chords(keyboard, at(50), 3 * bar, rise, keysVoice, 54, "x.x.x.x.x.x.x.x.");
    s.dynamics(keyboard, at(50), 3 * bar, 0.5, 1.0);
    s.bass(chBass, at(50), 3 * bar, rise, "R.R.R.R.R.R.R.R.", bassVoice, bassRoot);
    s.drums(chKick, at(50), 3 * bar, "k...k...k...k...", kit);
    s.drums(chSnare, at(50), bar, "s.......s...s...", kit);
    s.drums(chSnare, at(51), bar, "s...s...s.s.s.s.", kit);
    s.drums(chSnare, at(52), bar, "ssssS.S.S.S.SSSS", kit);
    s.command(chSnare, at(52) + 12, 'Q', 0x11);
    s.dynamics(chSnare, at(50), 3 * bar, 0.4, 1.0);
    s.arpeggio(chChip, at(50), 3 * bar, rise, "0123", chipVoice, 66);
    s.melody(chLead, at(52), "G6:4 F#6:4 E#6:2 E6:2 C#6:2 E#6:2", leadVoice);

    dropAt(53, 1);
    crash(61);
    secondAt(69, 1);

    // Coda: the pedal and the Phrygian G, thinning to the pad and a last glass note; the
    // final chord rings out on the pad and keys.
    crash(81);
    s.chords(pads, at(81), 6 * bar, coda, padVoice, 54);
    s.dynamics(pads, at(83), 4 * bar, 1.0, 0.6);
    s.chords(keyboard, at(81), 6 * bar, coda, keysVoice, 54, "x.....x...x.....");
    s.dynamics(keyboard, at(81), 6 * bar, 1.0, 0.5);
    s.bass(chBass, at(81), 4 * bar, coda, "R.......-.R..R..", bassVoice, bassRoot);
    s.arpeggio(chChip, at(81), 5 * bar, coda, dropArps[0], chipVoice, 66);
    s.dynamics(chChip, at(81), 5 * bar, 1.0, 0.2);
    breaks(81, 2, 0);
    s.drums(chHats, at(83), 3 * bar, "h...h...h...h.h.", kit);
    s.dynamics(chHats, at(83), 3 * bar, 0.9, 0.3);
    s.melody(chLead, at(81), "F#5:2 r:1 F#5:1 G#5:2 A5:4 A5:2 G#5:1 A5:1 C#6:2 | D6:2 C#6:1 B5:1 C#6:2 D6:4 F#6:8 | F#6:16 | r:16",
             leadVoice);
    s.echo(chLead, chEcho, at(81), 3 * bar, 3, 0.3, echo);
    s.melody(chGlass, at(85), "C#7:8 A6:8 | F#6:16", glassVoice);
    for (int ch : {chPad1, chPad2, chPad3, chBass, chChip, chGlass, chLead, chEcho}) s.release(ch, at(87));
    for (int ch : keyboard) s.release(ch, at(87) + 8);
    return s.finish(at(89), 48);
}

}  // namespace album
