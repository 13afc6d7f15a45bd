// Glass Harbour: E major, 100 BPM, half-time. Bell melodies over still water: FM glass, a
// triangle voice that answers, slow pads and a ride that keeps the tide.
#include "album.h"

namespace album {

score::Composition glassHarbour() {
    score::Song s("Glass Harbour",
                  "Boats asleep at their moorings, lights on the water, and\n"
                  "a melody of glass that drifts between them.\n"
                  "Key: E major, 100 BPM.",
                  100);

    const int glass = addVoice(s, "Glass lead", synth::fm("glass", {1, 7, 2, 1.1, 3.2, 0.06, 64, 92}),
                               {0.002, 1.1, 0.0, 0.5}, 36, true, Colour{.vibratoDepth = 4, .vibratoSpeed = 18});
    const int flute = addVoice(s, "Triangle voice", synth::tone("tri", {synth::Wave::Triangle, 24, 0, 60, 86}),
                               {0.05, 0.4, 0.75, 0.25}, 44);
    const int bass = addVoice(s, "Soft bass", synth::tone("bass", {synth::Wave::Hollow, 32, 6, 28, 64}),
                              {0.01, 0.5, 0.7, 0.15}, 54, false,
                              Colour{.cutoff = 56, .resonance = 30, .sweepFrom = 24, .sweepTo = 0, .sweepSeconds = 0.5});
    const int pad = addVoice(s, "Harbour pad", synth::pad("pad", {synth::Wave::Triangle, 9, 5, 90, 0}),
                             {0.6, 0.8, 0.85, 1.0}, 30, true, Colour{.cutoff = 84, .sway = 26, .swaySeconds = 7.2});
    const int pluck = addVoice(s, "Drops", synth::tone("drop", {synth::Wave::Pulse12, 20, 6, 64, 96}),
                               {0.002, 0.22, 0.0, 0.1}, 22, false,
                               Colour{.cutoff = 100, .resonance = 90, .sweepFrom = 20, .sweepTo = -30, .sweepSeconds = 0.25});
    KitSounds sounds;
    sounds.kick = {140, 58, 0.05, 0.22, 0.5, 0.15, 1.3};
    sounds.snare = {200, 380, 0.04, 0.12, 0.6, 1200, 7000, 0.3};
    sounds.metal = {7000, 15000, 0.25, 4096, 5};
    sounds.cymbalLevel = 34;
    const score::Kit kit = addKit(s, sounds);

    // The glass left with its echo across the water on the right; the triangle answers from
    // the right, the drops fall right and the ride keeps time on the left.
    const int chLead = s.channel(14), chEcho = s.channel(64), chVoice = s.channel(46);
    const int chPad1 = s.channel(0), chPad2 = s.channel(32), chPad3 = s.channel(64);
    const int chArp = s.channel(58), chBass = s.channel(38), chKick = s.channel(22);
    const int chSnare = s.channel(44), chRide = s.channel(6), chPerc = s.channel(48);
    const std::vector<int> pads = {chPad1, chPad2, chPad3};

    const score::Voice glassVoice{glass, 44};
    const score::Voice voice{flute, 40, 0, 4, 6, 0x44, 3};
    const score::Voice bassVoice{bass, 52};
    const score::Voice padVoice{pad, 32};
    const score::Voice dropVoice{pluck, 26};

    const int bar = s.rowsPerBar();
    const score::Progression verse("E B/D# C#m A E B/D# A B", bar);
    const score::Progression chorus("Amaj7 B G#m7 C#m7 F#m7 D E/B E", bar);
    const score::Progression middle("C#m A E B C#m A F#m B", bar);
    const score::Progression ending("A B C#m A E", bar);

    const char* theme =
        "G#6:6 F#6:2 E6:6 B5:2 | D#6:6 E6:2 F#6:8 | E6:4 C#6:4 G#6:6 F#6:2 | E6:12 r:4 |"
        "G#6:6 F#6:2 E6:6 B5:2 | D#6:6 E6:2 F#6:4 G#6:4 | A6:6 G#6:2 F#6:4 E6:4 | F#6:12 r:4";
    const char* refrain =
        "C#7:4 B6:4 A6:4 G#6:4 | F#6:8 D#6:8 | G#6:6 F#6:2 D#6:8 | E6:4 C#6:4 G#6:8 |"
        "C#7:4 B6:4 A6:4 G#6:4 | F#6:4 G#6:4 A6:8 | B6:8 G#6:8 | E6:12 r:4";
    const char* answer =
        "r:8 E6:4 C#6:4 | r:8 B5:4 D#6:4 | r:8 E6:4 G#6:4 | r:8 A5:8 |"
        "r:8 E6:4 C#6:4 | r:8 D#6:4 F#6:4 | r:8 G#6:4 E6:4 | r:16";
    const char* song =
        "E6:12 C#6:4 | C#6:8 ~E6:4 C#6:4 | B5:12 G#5:4 | F#5:16 | E6:12 C#6:4 | C#6:8 E6:4 F#6:4 |"
        "F#6:6 G#6:6 A6:4 | ~B6:12 r:4";

    auto at = [&](int b) { return s.bar(b); };
    auto half = [&](int b, int bars, bool busy) {
        s.drums(chKick, at(b), bars * bar, busy ? "k.......k.k....." : "k...............", kit);
        s.drums(chSnare, at(b), bars * bar, "........s.......", kit);
        s.drums(chRide, at(b), bars * bar, busy ? "r...r.r.r...r.r." : "r.......r.......", kit);
    };
    auto fill = [&](int b) { s.drums(chPerc, at(b) + 8, bar / 2, "t.t.m.f.", kit); };
    auto swell = [&](int b, int bars, const score::Progression& p) {
        s.chords(pads, at(b), bars * bar, p, padVoice, 56);
    };

    // Eight bars of the band under whatever sings on top.
    auto section = [&](int b, const score::Progression& p, const char* bassLine, int drumBars, bool busy) {
        s.drums(chPerc, at(b), 1, "C", kit);
        swell(b, 8, p);
        s.bass(chBass, at(b), 8 * bar, p, bassLine, bassVoice, 40);
        s.arpeggio(chArp, at(b), 8 * bar, p, "0.2.1.3.2.1.3.2.", dropVoice, 68);
        half(b, drumBars, busy);
    };

    // Intro: pads and falling drops.
    swell(0, 8, verse);
    s.arpeggio(chArp, at(0), 8 * bar, verse, "3...2...1...0...", dropVoice, 68);
    s.dynamics(chArp, at(0), 8 * bar, 0.5, 1.0);
    s.melody(chLead, at(4), "B6:16 | A6:16 | G#6:8 F#6:8 | D#6:16", glassVoice);
    s.echo(chLead, chEcho, at(4), 4 * bar, 6, 0.45);
    s.bass(chBass, at(6), 2 * bar, verse, "R...............", bassVoice, 40);

    // Verse 1: the glass theme, half-time drums.
    section(8, verse, "R.......R...5...", 7, false);
    fill(15);
    s.melody(chLead, at(8), theme, glassVoice);
    s.echo(chLead, chEcho, at(8), 8 * bar - 6, 6, 0.4);

    // Refrain 1 with the triangle answering.
    for (int b : {16, 48}) {
        section(b, chorus, "R.....R...O.5...", 7, true);
        fill(b + 7);
        s.melody(chLead, at(b), refrain, glassVoice);
        s.melody(chVoice, at(b), answer, voice);
        s.echo(chLead, chEcho, at(b), 8 * bar - 6, 6, 0.35);
        // The answers alternate sides, and the drops drift.
        for (int k = 0; k < 8; ++k) s.command(chVoice, at(b + k) + 8, 'X', k % 2 ? 0x30 : 0xE0);
        for (int r = 0; r < 8 * bar; ++r) s.command(chArp, at(b) + r, 'Y', 0x38);
    }

    // The middle: the triangle sings alone over the pads, the drums drop to the ride.
    swell(24, 8, middle);
    s.command(chPerc, at(24), 'V', 0x58);
    s.command(chPerc, at(32), 'V', 0x80);
    for (int r = 0; r < 8 * bar; ++r) s.command(chPad2, at(24) + r, 'R', 0x64);
    s.bass(chBass, at(24), 8 * bar, middle, "R.......-.......", bassVoice, 40);
    s.drums(chRide, at(24), 8 * bar, "r.......r...r...", kit);
    s.dynamics(chRide, at(24), 8 * bar, 0.5, 1.0);
    s.melody(chVoice, at(24), song, voice);
    s.echo(chVoice, chEcho, at(24), 8 * bar - 6, 6, 0.4);
    s.arpeggio(chArp, at(28), 4 * bar, middle, "..0...1...2...1.", dropVoice, 68);

    // Verse 2: the theme returns with both voices.
    section(32, verse, "R.......R.R.5...", 8, true);
    s.melody(chLead, at(32), theme, glassVoice);
    s.melody(chVoice, at(32), answer, voice);
    s.echo(chLead, chEcho, at(32), 8 * bar - 6, 6, 0.4);

    // A lift before the last refrain: the middle once more, fuller.
    section(40, middle, "R.....R...O.5...", 7, false);
    fill(47);
    s.melody(chLead, at(40), song, glassVoice);
    s.melody(chVoice, at(40), "E5:16 | C#5:16 | B4:16 | D#5:16 | E5:16 | C#5:16 | F#5:16 | ~B5:12 r:4", voice);

    // Ending: the harbour goes quiet; one last bell on E.
    s.drums(chPerc, at(56), 1, "C", kit);
    swell(56, 5, ending);
    s.bass(chBass, at(56), 5 * bar, ending, "R.......R...5...", bassVoice, 40);
    s.drums(chRide, at(56), 4 * bar, "r.......r.......", kit);
    s.arpeggio(chArp, at(56), 4 * bar, ending, "3...2...1...0...", dropVoice, 68);
    s.dynamics(chArp, at(56), 4 * bar, 1.0, 0.4);
    s.melody(chLead, at(56), "C#7:4 B6:4 A6:4 G#6:4 | F#6:8 D#6:8 | E6:4 G#6:2 B6:10 | A6:8 C#7:8 | B6:6 G#6:2 E6:8", glassVoice);
    s.echo(chLead, chEcho, at(56), 5 * bar, 6, 0.4);
    s.melody(chVoice, at(60), "E5:16", voice);
    for (int r = 0; r < bar; ++r)
        for (int ch : pads) s.command(ch, at(60) + r, 'D', 0x01);
    for (int ch : {chPad1, chPad2, chPad3, chBass, chVoice}) s.release(ch, at(61));
    return s.finish(at(62), 48);
}

}  // namespace album
