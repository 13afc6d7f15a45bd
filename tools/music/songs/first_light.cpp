// First Light: the opener. D major, 124 BPM; a bright pulse lead over a sunrise of pads and
// arpeggios, a sung-out chorus, a breakdown of bells and a last, bigger chorus.
#include "album.h"

namespace album {

score::Composition firstLight() {
    score::Song s("First Light",
                  "The opener: morning over the water, a pulse lead that climbs\n"
                  "out of the haze and a chorus you can sing along to.\n"
                  "Key: D major, 124 BPM.",
                  124);

    const int lead = addVoice(s, "Pulse lead", synth::tone("lead", {synth::Wave::Pulse25, 40, 14, 60, 88, 4, 6}),
                              {0.004, 0.35, 0.62, 0.12}, 58, false, Colour{.vibratoDepth = 5});
    const int bass = addVoice(s, "Round bass", synth::tone("bass", {synth::Wave::Saw, 48, 9, 30, 56}),
                              {0.003, 0.3, 0.55, 0.06}, 52, false,
                              Colour{.cutoff = 60, .resonance = 48, .sweepFrom = 32, .sweepTo = -8, .sweepSeconds = 0.3});
    const int pad = addVoice(s, "Haze pad", synth::pad("pad", {synth::Wave::Saw, 10, 3, 96, 6}),
                             {0.35, 0.5, 0.8, 0.6}, 24, true, Colour{.cutoff = 78, .sway = 22, .swaySeconds = 5.8});
    const int pluck = addVoice(s, "Pluck", synth::tone("pluck", {synth::Wave::Square, 24, 7, 64, 96}),
                               {0.002, 0.16, 0.0, 0.05}, 30, false,
                               Colour{.cutoff = 82, .resonance = 70, .sweepFrom = 32, .sweepTo = -24, .sweepSeconds = 0.18});
    const int bell = addVoice(s, "Glock", synth::fm("bell", {1, 4, 1, 0.9, 2.6, 0.05, 72, 100}),
                              {0.002, 0.7, 0.0, 0.3}, 26, true, Colour{.cutoff = 88});
    KitSounds sounds;
    sounds.kick = {170, 60, 0.04, 0.17, 0.40, 0.3, 1.5};
    sounds.metal.seed = 3;
    const score::Kit kit = addKit(s, sounds);

    // The lead left of centre with its echo far right; the arpeggio right, the hats left.
    const int chLead = s.channel(12), chEcho = s.channel(64), chArp = s.channel(56);
    const int chPad1 = s.channel(0), chPad2 = s.channel(32), chPad3 = s.channel(64);
    const int chBass = s.channel(42), chKick = s.channel(22), chSnare = s.channel(44);
    const int chHats = s.channel(4), chPerc = s.channel(52), chBell = s.channel(54);
    const std::vector<int> pads = {chPad1, chPad2, chPad3};

    const score::Voice leadVoice{lead, 46, 0, 4, 6, 0x53, 2};
    const score::Voice bassVoice{bass, 50};
    const score::Voice padVoice{pad, 30};
    const score::Voice pluckVoice{pluck, 24};
    const score::Voice bellVoice{bell, 40, 0, 4, 6, 0, 2};

    const int bar = s.rowsPerBar();
    const score::Progression verse("D A/C# Bm G D A/C# Bm G,A", bar);
    const score::Progression chorus("G A/G F#m7 B7 Em7 Gm6 D/A A", bar);
    const score::Progression breakdown("Bm G D A/C# Bm Gmaj7 Em7 F#7", bar);
    const score::Progression rise("Em Em A A", bar);
    const score::Progression home("D A/C# Bm G Bb C G,A D", bar);

    const char* themeA =
        "F#5:4 A5:2 D6:6 C#6:2 D6:2 | E6:3 C#6:5 A5:6 r:2 | B5:4 D6:2 F#6:6 E6:2 D6:2 | D6:6 B5:2 A5:4 G5:2 A5:2 |"
        "F#5:4 A5:2 D6:6 C#6:2 D6:2 | E6:4 F#6:4 E6:4 C#6:4 | D6:6 C#6:2 B5:4 A5:4 | B5:4 A5:2 G5:2 E5:4 A5:4";
    const char* themeA2 =
        "F#5:4 A5:2 D6:6 C#6:2 D6:2 | E6:3 C#6:5 A5:6 r:2 | B5:4 D6:2 F#6:6 G6:2 F#6:2 | E6:6 D6:2 B5:4 D6:4 |"
        "A6:4 F#6:2 D6:6 E6:2 F#6:2 | E6:4 F#6:4 A6:4 E6:4 | F#6:6 E6:2 D6:4 B5:4 | B5:4 C#6:4 D6:4 E6:4";
    const char* hook =
        "D6:3 B5:3 D6:2 G6:6 F#6:2 | E6:3 C#6:3 E6:2 A6:8 | F#6:3 E6:3 C#6:2 A5:6 C#6:2 | D#6:6 C#6:2 B5:6 r:2 |"
        "D6:3 B5:3 D6:2 G6:6 A6:2 | Bb6:3 G6:3 E6:2 D6:8 | F#6:6 E6:2 D6:4 C#6:2 D6:2 | E6:12 r:4";
    const char* hookHigh =
        "D6:3 B5:3 D6:2 G6:6 F#6:2 | E6:3 C#6:3 E6:2 A6:8 | F#6:3 E6:3 C#6:2 A5:6 C#6:2 | D#6:6 C#6:2 B5:6 r:2 |"
        "D6:3 B5:3 D6:2 G6:6 A6:2 | Bb6:3 A6:3 G6:2 E6:8 | F#6:6 ~A6:2 F#6:4 E6:2 D6:2 | E6:12 r:4";
    const char* bellLine =
        "F#6:8 D6:8 | B5:8 D6:6 E6:2 | F#6:8 A6:8 | E6:16 | F#6:8 D6:8 | B5:8 G6:8 | G6:4 F#6:2 E6:6 D6:4 | C#6:8 E6:8";

    constexpr int bassRoot = 38;
    auto at = [&](int b) { return s.bar(b); };
    auto crash = [&](int b) { s.drums(chPerc, at(b), 1, "C", kit); };
    auto fill = [&](int b) {
        s.drums(chSnare, at(b), bar, "....S.......SgSS", kit);
        s.command(chSnare, at(b) + 15, 'Q', 0x33);
        s.drums(chPerc, at(b), bar, "........t.t.m.f.", kit);
    };
    auto groove = [&](int b, int bars, bool full) {
        s.drums(chKick, at(b), bars * bar, full ? "k...k...k...k..." : "k.....k...k.....", kit);
        s.drums(chSnare, at(b), bars * bar, full ? "....S.......S..g" : "....s.......s...", kit);
        s.drums(chHats, at(b), bars * bar, full ? "h.H.h.H.h.H.h.Ho" : "h.h.h.h.h.h.h.h.", kit);
    };

    // Intro: the haze, then the arpeggio and hats.
    s.chords(pads, at(0), 8 * bar, verse, padVoice, 57);
    s.arpeggio(chArp, at(2), 6 * bar, verse, "0123", pluckVoice, 69);
    s.dynamics(chArp, at(2), 6 * bar, 0.4, 1.0);
    s.drums(chHats, at(4), 4 * bar, "....h.......h.h.", kit);
    s.bass(chBass, at(6), 2 * bar, verse, "R...............", bassVoice, bassRoot);
    s.drums(chPerc, at(7), bar, "........t...m.f.", kit);

    // A verse or chorus of eight bars; the last bar is left to the caller's fill or break.
    auto verseAt = [&](int b, const char* theme, const char* arp) {
        crash(b);
        s.chords(pads, at(b), 8 * bar, verse, padVoice, 57);
        s.arpeggio(chArp, at(b), 8 * bar, verse, arp, pluckVoice, 69);
        s.bass(chBass, at(b), 8 * bar, verse, "R..RR.O.R..RO.5.", bassVoice, bassRoot);
        groove(b, 7, false);
        s.drums(chKick, at(b + 7), bar, "k.....k...k.....", kit);
        s.melody(chLead, at(b), theme, leadVoice);
    };
    auto chorusAt = [&](int b, const char* melody) {
        crash(b);
        s.chords(pads, at(b), 8 * bar, chorus, padVoice, 57);
        s.arpeggio(chArp, at(b), 8 * bar, chorus, "0121", pluckVoice, 69);
        s.bass(chBass, at(b), 8 * bar, chorus, "R.RRO.R.R.ROR.5L", bassVoice, bassRoot);
        groove(b, 7, true);
        s.melody(chLead, at(b), melody, leadVoice);
        s.echo(chLead, chEcho, at(b), 8 * bar - 3, 3, 0.4);
        // The arpeggio swings across the field while the chorus plays.
        for (int r = 0; r < 8 * bar; ++r) s.command(chArp, at(b) + r, 'Y', 0x4C);
    };
    auto fullFill = [&](int b) {
        fill(b);
        s.drums(chKick, at(b), bar, "k...k...k...k...", kit);
    };

    verseAt(8, themeA, "0123");
    fill(15);
    chorusAt(16, hook);
    fullFill(23);
    // Verse 2, with the bells answering.
    verseAt(24, themeA2, "0213");
    fill(31);
    s.arpeggio(chBell, at(24), 8 * bar, verse, "..........2...1.", bellVoice, 74);
    chorusAt(32, hook);
    s.drums(chKick, at(39), bar, "k...k...k.......", kit);
    s.drums(chSnare, at(39), bar, "....S...........", kit);
    s.drums(chHats, at(39), bar, "h.H.h.H.o.......", kit);

    s.command(chPerc, at(40), 'V', 0x60);
    s.command(chPerc, at(48), 'V', 0x80);
    // Breakdown: bells over the pads, bass in long notes; the hats come back at the end.
    s.chords(pads, at(40), 8 * bar, breakdown, padVoice, 57);
    s.bass(chBass, at(40), 8 * bar, breakdown, "R.......-.......", bassVoice, bassRoot);
    s.melody(chBell, at(40), bellLine, bellVoice);
    s.echo(chBell, chEcho, at(40), 8 * bar - 6, 6, 0.45);
    s.arpeggio(chArp, at(44), 4 * bar, breakdown, "0.1.2.1.", pluckVoice, 69);
    s.dynamics(chArp, at(44), 4 * bar, 0.3, 0.8);
    s.drums(chHats, at(44), 4 * bar, "....h.......h...", kit);

    // Rise: the snare gathers towards the last choruses.
    s.chords(pads, at(48), 4 * bar, rise, padVoice, 57);
    s.bass(chBass, at(48), 4 * bar, rise, "R.R.R.R.R.R.R.R.", bassVoice, bassRoot);
    s.arpeggio(chArp, at(48), 4 * bar, rise, "0123", pluckVoice, 69);
    s.drums(chKick, at(48), 4 * bar, "k...k...k...k...", kit);
    s.drums(chSnare, at(48), 2 * bar, "s...s...s...s...", kit);
    s.drums(chSnare, at(50), bar, "s.s.s.s.s.s.s.s.", kit);
    s.drums(chSnare, at(51), bar, "ssssssssS...S...", kit);
    s.command(chSnare, at(51) + 8, 'Q', 0x23);
    s.command(chSnare, at(51) + 12, 'Q', 0x12);
    for (int r = 12; r < 16; ++r) s.command(chBass, at(51) + r, 'E', 0x06);
    s.dynamics(chSnare, at(48), 4 * bar, 0.35, 1.0);
    s.drums(chHats, at(48), 4 * bar, "h.h.h.h.h.h.h.h.", kit);

    // Chorus 3 and 4: the bells join, the last one climbs higher.
    for (int b : {52, 60}) {
        chorusAt(b, b == 52 ? hook : hookHigh);
        fullFill(b + 7);
        s.arpeggio(chBell, at(b), 8 * bar, chorus, "2.......1...0...", bellVoice, 74);
    }

    // Outro: the verse theme once more, thinning out, and home to D.
    crash(68);
    s.chords(pads, at(68), 8 * bar, home, padVoice, 57);
    s.arpeggio(chArp, at(68), 8 * bar, home, "0123", pluckVoice, 69);
    s.dynamics(chArp, at(68), 8 * bar, 1.0, 0.4);
    s.bass(chBass, at(68), 7 * bar, home, "R..RR.O.R..RO.5.", bassVoice, bassRoot);
    s.drums(chKick, at(68), 4 * bar, "k.....k...k.....", kit);
    s.drums(chSnare, at(68), 4 * bar, "....s.......s...", kit);
    s.drums(chHats, at(68), 7 * bar, "h.h.h.h.h.h.h.h.", kit);
    s.dynamics(chHats, at(68), 7 * bar, 1.0, 0.3);
    s.melody(chLead, at(68),
             "F#5:4 A5:2 D6:6 C#6:2 D6:2 | E6:3 C#6:5 A5:6 r:2 | B5:4 D6:2 F#6:6 E6:2 D6:2 | D6:6 B5:2 A5:4 G5:2 A5:2 |"
             "F#5:4 A5:2 D6:6 E6:2 F#6:2 | E6:2 C#6:6 A5:8 | B5:4 D6:4 E6:4 C#6:4 | D6:16 | r:4",
             leadVoice);
    s.echo(chLead, chEcho, at(68), 8 * bar, 3, 0.35);
    s.bass(chBass, at(75), bar, home, "R...............", bassVoice, bassRoot);
    s.drums(chPerc, at(75), 1, "C", kit);
    s.melody(chBell, at(75), "D6:4 A6:4 F#6:4 D7:8", bellVoice);
    for (int r = 0; r < 8; ++r)
        for (int ch : pads) s.command(ch, at(76) + r, 'D', 0x02);
    for (int ch : {chPad1, chPad2, chPad3, chBass, chArp}) s.release(ch, at(76) + 8);
    return s.finish(at(77) + 8, 48);
}

}  // namespace album
