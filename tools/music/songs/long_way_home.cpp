// The Long Way Home: C major, 90 BPM. The closer: it starts with a piano alone, gathers the
// band one part at a time, borrows a minor iv in the bridge and lifts a whole tone for the
// last chorus before the piano sees it home.
#include "album.h"

namespace album {

score::Composition longWayHome() {
    score::Song s("The Long Way Home",
                  "The closer: the last train, the window, the lights of home\n"
                  "still far off, and a tune that grows with every mile.\n"
                  "Key: C major, 90 BPM.",
                  90);

    const int lead = addVoice(s, "Warm saw lead", synth::tone("lead", {synth::Wave::Saw, 36, 10, 60, 90, 4, 5}),
                              {0.01, 0.5, 0.72, 0.25}, 40);
    // The piano's hammer brightness fades as the note rings.
    const int piano = addVoice(s, "Piano", synth::fm("piano", {1, 1, 1, 0.5, 2.6, 0.04, 48, 84}),
                               {0.002, 1.6, 0.1, 0.4}, 30, true,
                               Colour{.cutoff = 100, .resonance = 8, .sweepFrom = 24, .sweepTo = -24, .sweepSeconds = 1.6});
    const int bass = addVoice(s, "Deep bass", synth::tone("bass", {synth::Wave::Saw, 32, 6, 24, 62}),
                              {0.005, 0.5, 0.6, 0.1}, 54, false, Colour{.cutoff = 58, .resonance = 32});
    const int strings = addVoice(s, "Strings", synth::pad("strings", {synth::Wave::Saw, 11, 5, 120, 7}),
                                 {0.5, 0.6, 0.85, 0.9}, 22, true,
                                 Colour{.cutoff = 82, .sway = 24, .swaySeconds = 10.6});
    const int bells = addVoice(s, "Bells", synth::fm("bells", {1, 7, 2, 0.9, 2.8, 0.05, 67, 96}),
                               {0.002, 1.2, 0.0, 0.5}, 24, true, Colour{.cutoff = 92});
    KitSounds sounds;
    sounds.kick = {150, 60, 0.045, 0.22, 0.5, 0.3, 1.5};
    sounds.snare = {175, 310, 0.06, 0.16, 0.8, 700, 8500, 0.34};
    sounds.metal = {6000, 15000, 0.35, 4096, 33};
    sounds.tom = {85, 1.7, 0.2, 0.45};
    const score::Kit kit = addKit(s, sounds);

    // The saw left and its echo right; the piano's chords left of centre and its arpeggio
    // right, strings wide, hats left, toms and bells right.
    const int chLead = s.channel(16), chEcho = s.channel(64), chPiano1 = s.channel(8);
    const int chPiano2 = s.channel(24), chPiano3 = s.channel(40), chPianoArp = s.channel(46);
    const int chStr1 = s.channel(0), chStr2 = s.channel(32), chStr3 = s.channel(64);
    const int chBass = s.channel(40), chKick = s.channel(24), chSnare = s.channel(42);
    const int chHats = s.channel(6), chPerc = s.channel(46), chBells = s.channel(48);
    const std::vector<int> piano3 = {chPiano1, chPiano2, chPiano3};
    const std::vector<int> strings3 = {chStr1, chStr2, chStr3};

    const score::Voice leadVoice{lead, 46, 0, 5, 6, 0x54, 2};
    const score::Voice pianoVoice{piano, 36};
    const score::Voice pianoArp{piano, 30};
    const score::Voice bassVoice{bass, 52};
    const score::Voice stringVoice{strings, 32};
    const score::Voice bellVoice{bells, 36};

    const int bar = s.rowsPerBar();
    const score::Progression verse("C G/B Am Em/G F C/E Dm7 G", bar);
    const score::Progression chorus("F G Em Am Dm7 G7 C C", bar);
    const score::Progression bridge("Dm7 G Em Am F Fm C G", bar);
    const score::Progression lifted("G A F#m Bm Em7 A7 D D", bar);
    const score::Progression coda("G A/G F#m Bm G A D", bar);

    const char* verseLine =
        "E6:6 D6:2 C6:4 G5:4 | D6:6 C6:2 B5:4 G5:4 | C6:4 E6:4 A6:6 G6:2 | G6:8 E6:4 D6:4 |"
        "C6:6 A5:2 F6:4 E6:4 | E6:6 D6:2 C6:4 G5:4 | F6:4 E6:4 D6:4 C6:4 | D6:12 r:4";
    const char* chorusLine =
        "A6:6 G6:2 F6:4 C6:4 | B5:4 D6:4 G6:8 | G6:6 F6:2 E6:4 B5:4 | C6:4 E6:4 A6:8 |"
        "A6:6 G6:2 F6:4 A6:4 | B6:6 A6:2 G6:4 D6:4 | E6:16 | -:12 r:4";
    const char* bridgeLine =
        "F6:8 E6:4 D6:4 | D6:8 C6:4 B5:4 | B5:8 C6:4 D6:4 | E6:8 C6:8 | A5:8 C6:4 F6:4 | Ab6:8 G6:4 F6:4 |"
        "E6:16 | D6:8 ~G6:4 r:4";

    auto at = [&](int b) { return s.bar(b); };
    auto pianoPart = [&](int b, int bars, const score::Progression& p, const char* figure) {
        s.arpeggio(chPianoArp, at(b), bars * bar, p, figure, pianoArp, 60);
        s.chords(piano3, at(b), bars * bar, p, pianoVoice, 52);
    };
    auto band = [&](int b, int bars, const score::Progression& p, int bassRoot, bool drums) {
        s.chords(strings3, at(b), bars * bar, p, stringVoice, 57);
        s.bass(chBass, at(b), bars * bar, p, drums ? "R.....R.O...5..." : "R.......5.......", bassVoice, bassRoot);
        if (!drums) return;
        s.drums(chKick, at(b), bars * bar, "k.....k...k.....", kit);
        s.drums(chSnare, at(b), bars * bar, "........S.......", kit);
        s.drums(chHats, at(b), bars * bar, "h.h.h.h.h.h.h.hh", kit);
    };
    auto fill = [&](int b) {
        s.drums(chPerc, at(b), bar, "........t.tmm.ff", kit);
        s.drums(chSnare, at(b), bar, "........S.......", kit);
    };

    // Eight bars of the whole band with the lead, `transpose` semitones up.
    auto sung = [&](int b, const score::Progression& p, const char* line, const char* figure, int bassRoot, int transpose) {
        s.drums(chPerc, at(b), 1, "C", kit);
        pianoPart(b, 8, p, figure);
        band(b, 8, p, bassRoot, true);
        s.melody(chLead, at(b), line, {lead, 46 + transpose, transpose, 5, 6, 0x54, 2});
        s.echo(chLead, chEcho, at(b), 8 * bar - 6, 6, 0.35);
    };

    // Intro and verse 1: the piano alone, then the lead and the bass.
    pianoPart(0, 4, verse, "0.1.2.1.3.1.2.1.");
    pianoPart(4, 8, verse, "0.1.2.1.3.1.2.1.");
    s.bass(chBass, at(4), 8 * bar, verse, "R...............", bassVoice, 36);
    s.melody(chLead, at(4), verseLine, {lead, 38, 0, 5, 6, 0x54, 2});
    s.echo(chLead, chEcho, at(4), 8 * bar - 6, 6, 0.35);

    // Chorus 1: strings arrive, the drums only mark the time.
    s.drums(chPerc, at(12), 1, "C", kit);
    pianoPart(12, 8, chorus, "0.1.2.1.3.1.2.1.");
    band(12, 8, chorus, 36, false);
    s.drums(chKick, at(12), 8 * bar, "k...............", kit);
    s.drums(chHats, at(12), 8 * bar, "....h.......h...", kit);
    s.melody(chLead, at(12), chorusLine, leadVoice);
    s.echo(chLead, chEcho, at(12), 8 * bar - 6, 6, 0.35);
    fill(19);

    // Verse 2 with the whole band and bells answering; chorus 2.
    sung(20, verse, verseLine, "0.1.2.1.3.1.2.1.", 36, 0);
    s.arpeggio(chBells, at(20), 8 * bar, verse, "............2.1.", bellVoice, 72);
    fill(27);
    sung(28, chorus, chorusLine, "0.1.2.1.3.1.2.1.", 36, 0);

    // Bridge: the band steps back, the minor iv, toms gather at the end.
    pianoPart(36, 8, bridge, "0...1...2...1...");
    s.chords(strings3, at(36), 8 * bar, bridge, stringVoice, 57);
    s.command(chKick, at(36), 'V', 0x54);
    s.command(chKick, at(42), 'V', 0x80);
    s.bass(chBass, at(36), 8 * bar, bridge, "R.......5.......", bassVoice, 36);
    s.melody(chLead, at(36), bridgeLine, leadVoice);
    s.echo(chLead, chEcho, at(36), 8 * bar, 6, 0.35);
    s.drums(chHats, at(40), 2 * bar, "h...h...h...h...", kit);
    s.drums(chPerc, at(42), 2 * bar, "f.......f...f...f...m...m.m.t.tt", kit);
    s.dynamics(chPerc, at(42), 2 * bar, 0.5, 1.0);
    s.drums(chSnare, at(43), bar, "s.s.s.s.ssssS...", kit);
    s.command(chSnare, at(43) + 12, 'Q', 0x13);

    // Chorus 3, full, with bells; then a whole tone up for the last one.
    auto bigChorus = [&](int b, const score::Progression& p, int bassRoot, int transpose) {
        sung(b, p, chorusLine, "0121312101213121", bassRoot, transpose);
        s.melody(chBells, at(b), "C7:16 | B6:16 | B6:16 | C7:16 | C7:16 | D7:16 | E7:16 | G6:16", {bells, 36, transpose});
        for (int r = 0; r < 8 * bar; ++r) s.command(chPianoArp, at(b) + r, 'Y', 0x4A);
    };
    bigChorus(44, chorus, 36, 0);
    s.drums(chPerc, at(51), bar, "........t.m.f.ff", kit);
    bigChorus(52, lifted, 38, 2);
    s.drums(chPerc, at(59), bar, "C...............", kit);

    // Home: the piano alone again, slowing into the last chord.
    pianoPart(60, 6, coda, "0.1.2.1.3.1.2.1.");
    s.chords(strings3, at(60), 6 * bar, coda, stringVoice, 57);
    s.dynamics(strings3, at(60), 6 * bar, 1.0, 0.5);
    s.bass(chBass, at(60), 6 * bar, coda, "R...............", bassVoice, 38);
    s.melody(chLead, at(60), "F#6:6 E6:2 D6:4 A5:4 | E6:6 D6:2 C#6:4 A5:4 | D6:16 | r:16", {lead, 38, 0, 5, 6, 0x54, 2});
    s.echo(chLead, chEcho, at(60), 4 * bar, 6, 0.35);
    s.command(chPianoArp, at(64), 'T', 84);
    s.command(chPianoArp, at(65), 'T', 76);
    s.melody(chBells, at(66), "D7:16", bellVoice);
    s.chords(piano3, at(66), bar, score::Progression("Dadd9", bar), pianoVoice, 52);
    s.chords(strings3, at(66), bar, score::Progression("D", bar), stringVoice, 57);
    s.bass(chBass, at(66), 1, coda, "R", bassVoice, 38);
    for (int r = 8; r < bar; ++r)
        for (int ch : strings3) s.command(ch, at(66) + r, 'D', 0xF1);
    for (int ch : {chStr1, chStr2, chStr3, chBass, chPiano1, chPiano2, chPiano3, chPianoArp}) s.release(ch, at(67));
    return s.finish(at(67) + 8, 48);
}

}  // namespace album
