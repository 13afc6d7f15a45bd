// Midnight Circuit: F sharp minor, 172 BPM, drum and bass. Breaks built from single hits, a
// detuned bass that beats against itself, a resonant lead whose filter snaps shut after each
// attack, chip arpeggios and stuttering retriggers; a Phrygian G over the tonic pedal.
// Form: intro 8, build 4, drop 16, second theme 12, breakdown 10 (half time), rise 3, drop 16,
// second theme 12, coda 6.
#include "album.h"

namespace album {

score::Composition midnightCircuit() {
    score::Song s("Midnight Circuit",
                  "The fastest hour of the night: breaks cut from single hits,\n"
                  "a bass that beats against itself, and a lead that snaps\n"
                  "through the city's lights at a hundred and seventy-two.\n"
                  "Key: F sharp minor, 172 BPM.",
                  172);

    // Resonant and bright on the attack, the filter closing within a quarter of a second.
    const int lead = addVoice(s, "Circuit lead", synth::tone("lead", {synth::Wave::Pulse25, 40, 14, 60, 96}),
                              {0.002, 0.3, 0.7, 0.08}, 64, false,
                              Colour{.cutoff = 80, .resonance = 30, .vibratoDepth = 5, .vibratoSpeed = 28, .vibratoRate = 40,
                                     .contour = {{0, 32}, {0.05, 30}, {0.3, -12}, {0.8, -32}}});
    const int echo = addCopy(s, lead, "Circuit echo", {0.002, 0.3, 0.5, 0.1}, false,
                             Colour{.cutoff = 60, .resonance = 30, .contour = {{0, 20}, {0.3, -16}}});
    const int bass = addVoice(s, "Reese bass", synth::pad("reese", {synth::Wave::Saw, 16, 3, 48, 0}),
                              {0.004, 0.4, 0.8, 0.06}, 56, false,
                              Colour{.cutoff = 44, .resonance = 40, .sweepFrom = 24, .sweepTo = -6, .sweepSeconds = 0.5});
    const int chip = addVoice(s, "Chip arp", synth::tone("chip", {synth::Wave::Pulse12, 24, 0, 60, 100}),
                              {0.002, 0.12, 0.35, 0.04}, 18, false,
                              Colour{.cutoff = 96, .resonance = 40, .sweepFrom = 20, .sweepTo = -16, .sweepSeconds = 0.12});
    const int pad = addVoice(s, "Night pad", synth::pad("pad", {synth::Wave::Saw, 10, 5, 90, 5}),
                             {0.8, 1.0, 0.8, 1.2}, 22, true,
                             Colour{.cutoff = 58, .resonance = 30, .sweepFrom = -20, .sweepTo = 16, .sweepSeconds = 2.5,
                                    .sway = 26, .swaySeconds = 5.6});
    const int glass = addVoice(s, "Glass", synth::fm("glass", {2, 7, 2, 0.8, 2.5, 0.03, 72, 100}),
                               {0.002, 0.6, 0.0, 0.3}, 24, true, Colour{.cutoff = 100});
    KitSounds sounds;
    sounds.kick = {210, 55, 0.025, 0.12, 0.3, 0.6, 2.2};
    sounds.snare = {230, 410, 0.03, 0.08, 0.95, 1500, 11000, 0.22};
    sounds.metal = {8000, 17500, 0.35, 4096, 29};
    sounds.level = 62;
    sounds.cymbalLevel = 36;
    const score::Kit kit = addKit(s, sounds);

    // The lead right of centre with its echo far left; chip arpeggio right, glass left; the
    // hats swaying right of centre, the ride and the ghost notes left; kick left of the snare,
    // so the halves of the picture pulse apart on the beat.
    const int chLead = s.channel(40), chEcho = s.channel(6), chChip = s.channel(60), chGlass = s.channel(4);
    const int chPad1 = s.channel(0), chPad2 = s.channel(32), chPad3 = s.channel(64);
    const int chBass = s.channel(34), chKick = s.channel(26), chSnare = s.channel(42);
    const int chGhost = s.channel(10), chHats = s.channel(40), chRide = s.channel(12), chPerc = s.channel(30);
    const std::vector<int> pads = {chPad1, chPad2, chPad3};

    const score::Voice leadVoice{lead, 52, 0, 4, 6, 0x44, 1};
    const score::Voice bassVoice{bass, 54};
    const score::Voice chipVoice{chip, 34};
    const score::Voice padVoice{pad, 30};
    const score::Voice glassVoice{glass, 40};

    const int bar = s.rowsPerBar();
    auto at = [&](int b) { return s.bar(b); };
    const score::Progression drop("F#m9 F#m9 Gmaj7/F# F#m9 Dmaj9 E6 C#7sus4 C#7", bar);
    const score::Progression second("Bm9 E9 Amaj7 Dmaj7 G#m7b5 C#7 F#m9 F#m9/E Dmaj7 C#m7 Bm7 C#7sus4", bar);
    const score::Progression dark("Dmaj9 C#m7 Bm9 Amaj7 Gmaj7 F#m9 Em9 Dmaj9 C#7sus4 C#7", bar);
    const score::Progression rise("Gmaj7/F# G/F# C#7", bar);
    const score::Progression coda("F#m9 Gmaj7/F# F#m9 Gmaj7/F# F#m9 F#m9", bar);

    const char* dropTune =
        "F#5:2 r:1 F#5:1 A5:2 B5'C#6:4 B5:2 A5:1 B5:1 E5:2 | F#5:3 A5:3 C#6:2 D#6'E6:6 D6:1 C#6:1 |"
        "D6:2 B5:1 G5:1 B5:2 D6:4 F#6:4 r:2 | F#5:6j37 r:2 A5:2 B5:2 C#6:4 |"
        "E6:3 F#6:3 A6:2 r:2 F#6:2 E6:2 C#6:2 | B5:2 r:1 B5:1 C#6:2 E6:4q34 r:2 G#5:2 B5:2 |"
        "F#6:4 E6:2 F#6:2 ~G#6:6 r:2 | E#6:2 C#6:2 G#5:2 E#5:2 C#5:6 r:2 |"
        "F#5:2 r:1 F#5:1 A5:2 C#6:4 B5:2 A5:1 B5:1 C#6:2 | E6:3 C#6:3 A5:2 F#5:6 G#5:1 A5:1 |"
        "B5:2 D6:1 F#6:1 G6:2 F#6:4 D6:4 r:2 | C#6:6t r:2 E6:2 F#6:2 A6:4 |"
        "B6:3 A6:3 F#6:2 r:2 E6:2@3 F#6:2 A6:2 | G#6:4w E6:2 B5:2 E6:4 G#5:4 |"
        "A5:1 B5:1 C#6:1 D6:1 E6:1 F#6:1 G#6:2 F#6:8 | E#6:8t1 C#6:4 r:4";
    const char* secondTune =
        "D6:6 C#6:2 B5:4 A5:2 B5:2 | G#5:6 B5:2 D6:4 F#6:4 | E6:8 ~G#6:4 B6:2 G#6:2 | A5:6 F#5:2 A5:2 C#6:6 |"
        "D6:4 B5:2 G#5:2 F#5:4 D6:4 | E#6:6 G#6:2 B6:4 A6:2 G#6:2 | A6:8 G#6:4 F#6:4 | C#6:12 r:4 |"
        "F#6:3 E6:3 C#6:2 G#5'A5:8 | G#5:3 B5:3 E6:2 ~G#6:8 | F#6:4 D6:4 B5:4 A5:4 | B5:6 C#6:2 r:8";
    const char* dropArp = "0120312031204213";
    const char* glassLine =
        "F#6:8 A6:8 | G#6:12 E6:4 | F#6:6 E6:2 D6:8 | C#6:16 | B5:8 D6:8 | A6:12 F#6:4 | G6:8 B6:8 | A6:16 | G#6:16 | E#6:16";

    constexpr int bassRoot = 35;
    auto crash = [&](int b) { s.drums(chPerc, at(b), 1, "C", kit); };
    // The break: kick on one and the "and" of two, snare on two and four, ghosts between.
    auto breaks = [&](int b, int bars, int variant) {
        static const char* kicks[] = {"k.........k.....", "k.k.......k..k.."};
        static const char* ghosts[] = {".......g.g.....g", "..g....g.g..g..."};
        s.drums(chKick, at(b), bars * bar, kicks[variant], kit);
        s.drums(chSnare, at(b), bars * bar, "....S.......S...", kit);
        s.drums(chGhost, at(b), bars * bar, ghosts[variant], kit);
        s.drums(chHats, at(b), bars * bar, "h.hhh.h.h.hHh.ho", kit);
        s.drums(chRide, at(b), bars * bar, "r...r...r...r...", kit);
    };
    // The last bar of a phrase: the snare stutters on a retrigger.
    auto roll = [&](int b, int param) {
        s.drums(chSnare, at(b), bar, "....S.....S.S.S.", kit);
        s.drums(chGhost, at(b), bar, "..g....g........", kit);
        s.command(chSnare, at(b) + 12, 'Q', param);
        s.command(chSnare, at(b) + 14, 'Q', param);
        s.drums(chPerc, at(b) + 8, 8, "t.t.m.f.", kit);
    };
    auto dropAt = [&](int b) {
        crash(b);
        s.chords(pads, at(b), 16 * bar, drop, padVoice, 57);
        s.bass(chBass, at(b), 16 * bar, drop, "R.......-.R..R..R.....O.-.5..R..", bassVoice, bassRoot);
        s.arpeggio(chChip, at(b), 16 * bar, drop, dropArp, chipVoice, 66);
        breaks(b, 7, 0);
        roll(b + 7, 0x22);
        breaks(b + 8, 7, 1);
        roll(b + 15, 0x12);
        s.melody(chLead, at(b), dropTune, leadVoice);
        s.echo(chLead, chEcho, at(b), 16 * bar - 3, 3, 0.45, echo);
    };
    auto secondAt = [&](int b) {
        crash(b);
        s.chords(pads, at(b), 12 * bar, second, padVoice, 57);
        s.bass(chBass, at(b), 12 * bar, second, "R.......5.....R.O.......R..R....", bassVoice, bassRoot);
        s.arpeggio(chChip, at(b), 12 * bar, second, "0.2.1.3.", chipVoice, 66);
        breaks(b, 11, 1);
        roll(b + 11, 0x13);
        s.melody(chLead, at(b), secondTune, leadVoice);
        s.echo(chLead, chEcho, at(b), 12 * bar - 4, 4, 0.45, echo);
        s.arpeggio(chGlass, at(b), 12 * bar, second, "3.......2.......", glassVoice, 74);
        // The chip arpeggio crosses to the left for the second half of every other bar.
        for (int k = 0; k < 12; k += 2) {
            s.command(chChip, at(b + k) + 8, 'X', 0x30);
            s.command(chChip, at(b + k + 1), 'X', 0xF0);
        }
    };

    // Intro: the pad's filter opening, hats and ride, the chip arpeggio faded in.
    s.chords(pads, at(0), 12 * bar, coda, padVoice, 57);
    s.dynamics(pads, at(0), 4 * bar, 0.5, 1.0);
    s.drums(chHats, at(0), 8 * bar, "h...h...h...h.h.", kit);
    s.dynamics(chHats, at(0), 8 * bar, 0.5, 1.0);
    s.drums(chRide, at(4), 4 * bar, "r...r...r...r...", kit);
    s.arpeggio(chChip, at(4), 8 * bar, coda, dropArp, chipVoice, 66);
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

    dropAt(12);
    crash(20);
    secondAt(28);

    // Breakdown: half time, ten bars, the glass over the pad; the lead's echo alone answers.
    crash(40);
    s.command(chPerc, at(40), 'V', 0x58);
    s.chords(pads, at(40), 10 * bar, dark, padVoice, 57);
    s.bass(chBass, at(40), 10 * bar, dark, "R.......-.......", bassVoice, bassRoot);
    s.dynamics(chBass, at(40), 10 * bar, 0.8, 0.8);
    s.melody(chGlass, at(40), glassLine, glassVoice);
    s.echo(chGlass, chEcho, at(40), 10 * bar - 6, 6, 0.4);
    s.drums(chKick, at(44), 6 * bar, "k...............", kit);
    s.drums(chSnare, at(44), 6 * bar, "........s.......", kit);
    s.drums(chHats, at(44), 6 * bar, "..h...h...h...h.", kit);
    s.dynamics({chKick, chSnare, chHats}, at(44), 6 * bar, 0.7, 1.0);
    s.arpeggio(chChip, at(46), 4 * bar, dark, "0.1.2.3.", chipVoice, 66);
    s.dynamics(chChip, at(46), 4 * bar, 0.3, 0.8);

    // Rise: three bars, the Phrygian chord over the pedal and the dominant.
    s.command(chPerc, at(50), 'V', 0x80);
    s.chords(pads, at(50), 3 * bar, rise, padVoice, 57);
    s.bass(chBass, at(50), 3 * bar, rise, "R.R.R.R.R.R.R.R.", bassVoice, bassRoot);
    s.drums(chKick, at(50), 3 * bar, "k...k...k...k...", kit);
    s.drums(chSnare, at(50), bar, "s.......s...s...", kit);
    s.drums(chSnare, at(51), bar, "s...s...s.s.s.s.", kit);
    s.drums(chSnare, at(52), bar, "ssssS.S.S.S.SSSS", kit);
    s.command(chSnare, at(52) + 12, 'Q', 0x11);
    s.dynamics(chSnare, at(50), 3 * bar, 0.4, 1.0);
    s.arpeggio(chChip, at(50), 3 * bar, rise, "0123", chipVoice, 66);
    s.melody(chLead, at(52), "G6:4 F#6:4 E#6:2 E6:2 C#6:2 E#6:2", leadVoice);

    dropAt(53);
    crash(61);
    secondAt(69);

    // Coda: the pedal and the Phrygian G, thinning to the pad and a last glass note.
    crash(81);
    s.chords(pads, at(81), 6 * bar, coda, padVoice, 57);
    s.dynamics(pads, at(83), 4 * bar, 1.0, 0.4);
    s.bass(chBass, at(81), 4 * bar, coda, "R.......-.R..R..", bassVoice, bassRoot);
    s.arpeggio(chChip, at(81), 5 * bar, coda, dropArp, chipVoice, 66);
    s.dynamics(chChip, at(81), 5 * bar, 1.0, 0.2);
    breaks(81, 2, 0);
    s.drums(chHats, at(83), 3 * bar, "h...h...h...h.h.", kit);
    s.dynamics(chHats, at(83), 3 * bar, 0.9, 0.3);
    s.melody(chLead, at(81), "F#5:2 r:1 F#5:1 A5:2 C#6:4 B5:2 A5:1 B5:1 E5:2 | D6:2 B5:1 G5:1 B5:2 D6:4 F#6:8 | F#6:16 | r:16",
             leadVoice);
    s.echo(chLead, chEcho, at(81), 3 * bar, 3, 0.4, echo);
    s.melody(chGlass, at(85), "C#7:8 A6:8 | F#6:16", glassVoice);
    for (int ch : {chPad1, chPad2, chPad3, chBass, chChip, chGlass, chLead, chEcho}) s.release(ch, at(87));
    return s.finish(at(88) + 8, 48);
}

}  // namespace album
