// The Long Way Home: B flat major rising to D flat major, 84 BPM. The closer: a piano alone,
// then a horn-like lead that breathes out after every attack, in the middle, over brushes,
// strings and violins.
// The verses run ten bars and lean on a borrowed minor iv; the choruses start on the relative
// minor and take the flat seventh; a six-bar bridge in E flat minor pivots through A flat,
// and the last chorus and the coda stand a minor third higher, in D flat.
#include "album.h"
#include "phrasing.h"

namespace album {

score::Composition longWayHome() {
    score::Song s("The Long Way Home",
                  "The closer: the last train, the window, the lights of home\n"
                  "still far off, and then, round the last bend, a little higher.\n"
                  "Key: B flat major, rising to D flat major, 84 BPM.",
                  84);

    const int lead = addVoice(s, "Horn lead", synth::tone("lead", {synth::Wave::Saw, 36, 14, 60, 96}),
                              {0.03, 0.4, 0.7, 0.4}, 64, false,
                              Colour{.cutoff = 120, .resonance = 12, .sweepFrom = 32, .sweepTo = -8, .sweepSeconds = 0.38,
                                     .vibratoDepth = 6, .vibratoSpeed = 18, .vibratoRate = 80});
    const int piano = addVoice(s, "Piano", synth::fm("piano", {1, 1, 1, 0.5, 2.4, 0.05, 46, 86}),
                               {0.002, 1.8, 0.12, 0.45}, 24, true,
                               Colour{.cutoff = 104, .resonance = 6, .sweepFrom = 24, .sweepTo = -20, .sweepSeconds = 1.8});
    const int bass = addVoice(s, "Round bass", synth::tone("bass", {synth::Wave::Triangle, 24, 6, 28, 62}),
                              {0.006, 0.6, 0.55, 0.2}, 44, false,
                              Colour{.cutoff = 60, .resonance = 20, .sweepFrom = 20, .sweepTo = -6, .sweepSeconds = 0.3});
    const int strings = addVoice(s, "Strings", synth::pad("strings", {synth::Wave::Saw, 36, 5, 110, 0}),
                                 {0.5, 0.6, 0.85, 1.8}, 64, true,
                                 Colour{.cutoff = 80, .sweepFrom = -12, .sweepTo = 4, .sweepSeconds = 1.5, .sway = 10, .swaySeconds = 11});
    // The violins an octave over the section, detuned apart.
    const int violins = addVoice(s, "Violins", synth::pad("violins", {synth::Wave::Saw, 24, 5, 90, 0}),
                                 {0.8, 0.6, 0.9, 2.0}, 50, true, Colour{.cutoff = 82, .sway = 12, .swaySeconds = 7.3});
    const int celesta = addVoice(s, "Celesta", synth::fm("celesta", {2, 7, 1, 0.6, 2.2, 0.03, 66, 98}),
                                 {0.002, 1.1, 0.0, 0.5}, 26, true, Colour{.cutoff = 100});
    KitSounds sounds;
    sounds.kick = {120, 58, 0.05, 0.2, 0.45, 0.2, 1.3};
    sounds.snare = {190, 300, 0.02, 0.22, 1.0, 2200, 7000, 0.4};   // a brush: mostly swish
    sounds.metal = {7000, 15000, 0.25, 4096, 61};
    sounds.tom = {90, 1.5, 0.22, 0.5};
    sounds.level = 48;
    sounds.cymbalLevel = 32;
    const score::Kit kit = addKit(s, sounds);

    // The lead in the middle and its echo right of it; the piano's chords left of centre and its
    // broken chords right; the strings across the stage, the violins at its edges; the celesta
    // left; the ride left and the hats right.
    const int chLead = s.channel(32), chEcho = s.channel(44), chPiano1 = s.channel(10);
    const int chPiano2 = s.channel(16), chPiano3 = s.channel(22), chPianoArp = s.channel(54);
    const int chStr1 = s.channel(12), chStr2 = s.channel(32), chStr3 = s.channel(52);
    const int chVln1 = s.channel(8), chVln2 = s.channel(56);
    const int chBass = s.channel(34), chKick = s.channel(26), chSnare = s.channel(40), chSwish = s.channel(22);
    const int chRide = s.channel(18), chHats = s.channel(46), chCelesta = s.channel(16);
    const std::vector<int> violins2 = {chVln1, chVln2};
    const std::vector<int> hands = {chPiano1, chPiano2, chPiano3};
    const std::vector<int> strings3 = {chStr1, chStr2, chStr3};

    const score::Voice leadVoice{lead, 64, 0, 6, 8, 0x43, 2};
    const score::Voice leadHigher{lead, 64, 3, 6, 8, 0x43, 2};   // the last chorus, in D flat
    const score::Voice pianoVoice{piano, 36};
    const score::Voice arpVoice{piano, 18};
    const score::Voice bassVoice{bass, 52};
    const score::Voice stringVoice{strings, 56};
    const score::Voice violinVoice{violins, 44};
    const score::Voice celestaVoice{celesta, 24};

    const int bar = s.rowsPerBar();
    auto at = [&](int b) { return s.bar(b); };

    // Chords on the third beat, a bass that climbs and falls through inversions, and changes that
    // arrive a beat early.
    const score::Progression opening = phrasing::timed("Bb:8 Bb/D:8 | Ebmaj7/G:12 Cm7:4 | Cm7:8 Cm7/Bb:8 | F7sus4:12 F7:4");
    const score::Progression verse = phrasing::timed(
        "Bb:8 Bb/D:8 | Ebmaj7/G:12 Cm7:4 | Cm7:8 Cm7/Bb:8 | F7sus4:12 F7:4 | Dm7:8 Dm7/C:8 | Gm7:12 Ebmaj7:20 |"
        "Ebm6:16 | Bb/F:8 Gm7:8 | Cm7:8 F7:8");
    const score::Progression chorus = phrasing::timed(
        "Gm:8 Dm/F:8 | Eb:12 Bb/D:20 | Ab:8 Ab/C:8 | Gm:8 Gm/F:8 | Cm7:12 Ebm6:20 | F7sus4:8 F7:8");
    const score::Progression chorusHigh = phrasing::timed(
        "Bbm:8 Fm/Ab:8 | Gb:12 Db/F:20 | Cb:8 Cb/Eb:8 | Bbm:8 Bbm/Ab:8 | Ebm7:12 Gbm6:20 | Ab7sus4:8 Ab7:8");
    const score::Progression bridge = phrasing::timed("Ebm:8 Ebm/Db:8 | Gb:16 | Db/F:12 Bbm7:20 | Gbmaj7:16 | Ab7sus4:8 Ab7:8");
    const score::Progression coda = phrasing::timed("Db:8 Db/F:8 | Gbmaj7/Bb:12 Ebm7:4 | Ebm7:8 Ebm7/Db:8 | Ab7sus4:12 Ab7:4 | Gbm6:16 | Db:16");

    const char* verseLine =
        "D6:6 C6:2 Bb5:3 C6:3 D6:2 | ~Eb6:6 D6:2 Bb5:5 G5:3 | r:2 G5:1 Bb5:1 C6:3 C6:3 D6:2 C6:4 |"
        "Bb5:10 A5:2 F5:4 | F5:2 F5:2 D6:6 C6:2 D6:2 F6:2 | ~G6:8 F6:2 D6:2 Bb5:4 |"
        "C6:3 D6:3 Eb6:2 G6:6 F6:2 | Gb6:6 F6:1 Gb6:1 F6:2 Eb6:2 C6:4 | D6:10 C6:2 Bb5:4 |"
        "A5:4 Bb5:4 C6:4 r:2 F5:2";
    const char* verseOrnaments = "gD6@6 J47@64:2 gG6@88 J37@96:3";
    const char* chorusLine =
        "G6:4 r:2 Bb6:2 A6:1 G6:3 D6:4 | Eb6:4 r:2 G6:2 F6:1 Eb6:3 Bb5:4 | D6:3 D6:3 Bb6:6 A6:2 Bb6:2 |"
        "C7:8 C7:1 Bb6:3 Ab6:4 | Bb6:4 r:2 D7:2 C7:1 Bb6:3 G6:4 | Eb6:4 r:2 G6:2 F6:1 Eb6:3 C6:4 |"
        "Gb6:5 F6:3 Eb6:2 C6:6 | Eb6:2 D6:1 C6:1 Bb5:4 C6:8";
    const char* chorusOrnaments = "J38@48:4 gB6@72 J0C@116:4";
    const char* bridgeLine =
        "Gb6:12 F6:1 Eb6:3 | Db6:8 Bb5:6 Db6:2 | F6:12 Eb6:1 Db6:3 | Db6:6 C6:1 Bb5:9 | Bb5:2 C6:2 Db6:4 F6:8 |"
        "Eb6:4 Gb6:4 C6:4 Eb6:2 F6:2";
    const char* codaLine =
        "F6:6 Eb6:2 Db6:3 Eb6:3 F6:2 | ~Gb6:6 F6:2 Db6:5 Bb5:3 | r:2 Bb5:1 Db6:1 Eb6:3 Eb6:3 F6:2 Eb6:4 |"
        "Db6:10 C6:2 Ab5:4 | Eb6:2 Db6:4 Bb5:2 A5:8 | Db6:16";

    auto crash = [&](int b) { s.drums(chRide, at(b), 1, "C", kit); };
    auto band = [&](int b, int bars, const score::Progression& p, bool full) {
        s.chords(hands, at(b), bars * bar, p, pianoVoice, 55, full ? "x.....x.x...x.x." : "x.......x...x...");
        s.arpeggio(chPianoArp, at(b), bars * bar, p, "0.1.2.3.4.3.2.1.", arpVoice, 67);
        s.bass(chBass, at(b), bars * bar, p, full ? "R.....r.R...R.5." : "R.......R...R...", bassVoice, 34);
        s.chords(strings3, at(b), bars * bar, p, full ? stringVoice : score::Voice{strings, 44}, 53);
        s.chords(violins2, at(b), bars * bar, p, full ? violinVoice : score::Voice{violins, 34}, 70);
        s.drums(chKick, at(b), bars * bar, full ? "k.....k.k......." : "k.......k.......", kit);
        s.drums(chSnare, at(b), bars * bar, full ? "....s......g..s." : "....s.....g.s...", kit);
        s.drums(chRide, at(b), bars * bar, "r...r.r.r...r.r.", kit);
        if (full) s.drums(chHats, at(b), bars * bar, "..h...h...h.h.h.", kit);
        // The brush circling the head between the strokes.
        s.drums(chSwish, at(b), bars * bar, "s.s.ss.ss.s.ss.s", kit);
        s.dynamics(chSwish, at(b), bars * bar, full ? 0.5 : 0.35, full ? 0.5 : 0.35);
    };
    auto tune = [&](int b, const char* line, const char* ornaments, const score::Voice& voice, int bars) {
        s.melody(chLead, at(b), line, voice);
        phrasing::ornaments(s, chLead, at(b), ornaments, voice);
        s.echo(chLead, chEcho, at(b), bars * bar - 3, 3, 0.42);
    };

    // Four bars of piano alone; the lead's pick-up enters under the last chord.
    s.chords(hands, at(0), 4 * bar, opening, pianoVoice, 55, "x.......x...x...");
    s.arpeggio(chPianoArp, at(2), 2 * bar, opening, "0...1...2...1...", arpVoice, 67);
    s.melody(chLead, at(3) + 12, "F5:2 G5:2", leadVoice);

    // Verse and chorus, the brushes light.
    band(4, 10, verse, false);
    tune(4, verseLine, verseOrnaments, leadVoice, 10);
    band(14, 8, chorus, true);
    crash(14);
    tune(14, chorusLine, chorusOrnaments, leadVoice, 8);

    // Two bars for the celesta, then the second verse and chorus with it answering.
    s.release(chLead, at(22));
    band(22, 2, opening, false);
    s.melody(chCelesta, at(22), "D7:3 C7:3 Bb6:2 F6:8 | Eb7:3 D7:3 Bb6:2 G6:6 F5:1 G5:1", celestaVoice);
    s.melody(chLead, at(23) + 12, "F5:2 G5:2", leadVoice);
    band(24, 10, verse, true);
    crash(24);
    tune(24, verseLine, verseOrnaments, leadVoice, 10);
    s.arpeggio(chCelesta, at(24), 10 * bar, verse, "..........2...3.", celestaVoice, 74);
    band(34, 8, chorus, true);
    crash(34);
    tune(34, chorusLine, chorusOrnaments, leadVoice, 8);
    s.arpeggio(chCelesta, at(34), 8 * bar, chorus, "2.......3...1...", celestaVoice, 74);

    // The bridge, six bars without drums, pivots into D flat; the snare gathers on its last bar.
    for (int ch : {chCelesta, chHats}) s.release(ch, at(42));
    s.release(chPianoArp, at(42));
    s.chords(hands, at(42), 6 * bar, bridge, {piano, 24}, 55, "x.......x.......");
    s.chords(strings3, at(42), 6 * bar, bridge, {strings, 40}, 53);
    s.chords(violins2, at(42), 6 * bar, bridge, {violins, 30}, 70);
    s.bass(chBass, at(42), 6 * bar, bridge, "R...............", {bass, 34}, 34);
    s.melody(chLead, at(42), bridgeLine, {lead, 46, 0, 6, 8, 0x43, 2});
    s.echo(chLead, chEcho, at(42), 6 * bar - 3, 3, 0.42);
    s.drums(chSnare, at(47), bar, "........s.s.sSSS", kit);
    s.dynamics(chSnare, at(47), bar, 0.4, 1.0);
    s.command(chSnare, at(47) + 15, 'Q', 0x32);

    // The last chorus, a minor third higher, everything in.
    band(48, 8, chorusHigh, true);
    crash(48);
    tune(48, chorusLine, chorusOrnaments, leadHigher, 8);
    s.arpeggio(chCelesta, at(48), 8 * bar, chorusHigh, "2...3...1...2...", celestaVoice, 74);

    // Coda in D flat: the verse's first bars come home, then the band thins to the piano.
    band(56, 4, coda, false);
    crash(56);
    tune(56, codaLine, "J36@64:3", leadVoice, 6);
    s.release(chCelesta, at(56));
    // The borrowed minor iv, then the tonic left to ring.
    const score::Progression home("Gbm6 Db", bar);
    s.chords(hands, at(60), 2 * bar, home, pianoVoice, 55, "x...............");
    s.bass(chBass, at(60), 2 * bar, home, "R...............", bassVoice, 34);
    s.chords(strings3, at(60), 2 * bar, home, stringVoice, 53);
    s.chords(violins2, at(60), 2 * bar, home, violinVoice, 70);
    s.arpeggio(chPianoArp, at(61), 8, coda, "0.1.2.3.", arpVoice, 67);
    s.melody(chCelesta, at(61) + 8, "Ab6:2 Db7:6", celestaVoice);
    for (int r = 0; r < 16; ++r)
        for (int ch : {chStr1, chStr2, chStr3, chVln1, chVln2}) s.command(ch, at(62) + r, 'D', 0xF1);
    for (int ch : {chStr1, chStr2, chStr3, chVln1, chVln2, chBass, chLead, chPiano1, chPiano2, chPiano3, chPianoArp, chEcho,
                   chCelesta})
        s.release(ch, at(63));
    return s.finish(at(64), 48);
}

}  // namespace album
