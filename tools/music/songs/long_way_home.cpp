// The Long Way Home: B flat major rising to D flat major, 84 BPM. The closer: a piano alone,
// then a horn-like lead that breathes out after every attack, right of centre, over brushes.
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

    const int lead = addVoice(s, "Horn lead", synth::tone("lead", {synth::Wave::Saw, 36, 9, 60, 96}),
                              {0.03, 0.4, 0.7, 0.3}, 60, false,
                              Colour{.cutoff = 120, .resonance = 12, .sweepFrom = 32, .sweepTo = -8, .sweepSeconds = 0.38,
                                     .vibratoDepth = 6, .vibratoSpeed = 18, .vibratoRate = 80});
    const int piano = addVoice(s, "Piano", synth::fm("piano", {1, 1, 1, 0.5, 2.4, 0.05, 46, 86}),
                               {0.002, 1.8, 0.12, 0.45}, 24, true,
                               Colour{.cutoff = 104, .resonance = 6, .sweepFrom = 24, .sweepTo = -20, .sweepSeconds = 1.8});
    const int bass = addVoice(s, "Round bass", synth::tone("bass", {synth::Wave::Triangle, 24, 6, 28, 62}),
                              {0.006, 0.6, 0.55, 0.12}, 56, false,
                              Colour{.cutoff = 60, .resonance = 20, .sweepFrom = 20, .sweepTo = -6, .sweepSeconds = 0.3});
    const int strings = addVoice(s, "Strings", synth::pad("strings", {synth::Wave::Saw, 12, 5, 110, 7}),
                                 {0.7, 0.6, 0.85, 1.0}, 20, true, Colour{.cutoff = 78, .sway = 22, .swaySeconds = 11});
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

    // The lead right of centre and its echo left; the piano's chords left of centre and its
    // broken chords right; strings wide; the ride left and the hats right.
    const int chLead = s.channel(46), chEcho = s.channel(0), chPiano1 = s.channel(4);
    const int chPiano2 = s.channel(16), chPiano3 = s.channel(28), chPianoArp = s.channel(64);
    const int chStr1 = s.channel(0), chStr2 = s.channel(32), chStr3 = s.channel(64);
    const int chBass = s.channel(32), chKick = s.channel(26), chSnare = s.channel(26);
    const int chRide = s.channel(20), chHats = s.channel(64), chCelesta = s.channel(60);
    const std::vector<int> hands = {chPiano1, chPiano2, chPiano3};
    const std::vector<int> strings3 = {chStr1, chStr2, chStr3};

    const score::Voice leadVoice{lead, 46, 0, 6, 8, 0x43, 2};
    const score::Voice leadHigher{lead, 46, 3, 6, 8, 0x43, 2};   // the last chorus, in D flat
    const score::Voice pianoVoice{piano, 36};
    const score::Voice arpVoice{piano, 24};
    const score::Voice bassVoice{bass, 52};
    const score::Voice stringVoice{strings, 30};
    const score::Voice celestaVoice{celesta, 34};

    const int bar = s.rowsPerBar();
    auto at = [&](int b) { return s.bar(b); };

    const score::Progression opening("Bb Ebmaj7/G Cm7 F7sus4", bar);
    const score::Progression verse("Bb Ebmaj7/G Cm7 F7sus4 Dm7 Gm7 Ebmaj7 Ebm6 Bb/F F7", bar);
    const score::Progression chorus("Gm Eb Bb/D Ab Gm Cm7 Ebm6 F7sus4", bar);
    const score::Progression chorusHigh("Bbm Gb Db/F Cb Bbm Ebm7 Gbm6 Ab7sus4", bar);
    const score::Progression bridge("Ebm Gb Db/F Bbm7 Gbmaj7 Ab7", bar);
    const score::Progression coda("Db Gbmaj7/Bb Ebm7 Ab7sus4 Gbm6 Db", bar);

    const char* verseLine =
        "D6:6 C6:2 Bb5:3 C6:3 D6:2 | ~Eb6:6 D6:2 Bb5:5 G5:3 | r:2 G5:1 Bb5:1 C6:3 Eb6:3 D6:2 C6:4 |"
        "Bb5:10 A5:2 F5:4 | F5:2 A5:2 D6:6 C6:2 D6:2 F6:2 | ~G6:8 F6:2 D6:2 Bb5:4 |"
        "C6:3 D6:3 Eb6:2 G6:6 F6:2 | Gb6:6 F6:1 Gb6:1 F6:2 Eb6:2 C6:4 | D6:10 C6:2 Bb5:4 |"
        "A5:4 C6:4 Eb6:4 r:2 F5:2";
    const char* verseOrnaments = "gD6@6 J47@64:2 gG6@88 J37@96:3";
    const char* chorusLine =
        "G6:4 r:2 Bb6:2 A6:1 G6:3 D6:4 | Eb6:4 r:2 G6:2 F6:1 Eb6:3 Bb5:4 | D6:3 F6:3 Bb6:6 A6:2 Bb6:2 |"
        "C7:8 Ab6:1 Eb6:3 C6:4 | Bb6:4 r:2 D7:2 C7:1 Bb6:3 G6:4 | Eb6:4 r:2 G6:2 F6:1 Eb6:3 C6:4 |"
        "Gb6:5 F6:3 Eb6:2 C6:6 | Eb6:2 D6:1 C6:1 Bb5:4 C6:8";
    const char* chorusOrnaments = "J38@48:4 gB6@72 J0C@116:4";
    const char* bridgeLine =
        "Gb6:12 F6:1 Eb6:3 | Db6:8 Bb5:6 Db6:2 | F6:12 Eb6:1 Db6:3 | Db6:6 C6:1 Bb5:9 | Bb5:2 Db6:6 F6:8 |"
        "Eb6:4 Gb6:4 C6:4 Eb6:2 F6:2";
    const char* codaLine =
        "F6:6 Eb6:2 Db6:3 Eb6:3 F6:2 | ~Gb6:6 F6:2 Db6:5 Bb5:3 | r:2 Bb5:1 Db6:1 Eb6:3 Gb6:3 F6:2 Eb6:4 |"
        "Db6:10 C6:2 Ab5:4 | Eb6:2 Db6:4 Bb5:2 A5:8 | Db6:16";

    auto crash = [&](int b) { s.drums(chRide, at(b), 1, "C", kit); };
    auto band = [&](int b, int bars, const score::Progression& p, bool full) {
        s.chords(hands, at(b), bars * bar, p, pianoVoice, 55, full ? "x.....x.....x..." : "x.......x.......");
        s.arpeggio(chPianoArp, at(b), bars * bar, p, "0.1.2.3.4.3.2.1.", arpVoice, 67);
        s.bass(chBass, at(b), bars * bar, p, full ? "R.....R.R...5.3." : "R.......R...5...", bassVoice, 34);
        s.drums(chKick, at(b), bars * bar, full ? "k.....k.k......." : "k.......k.......", kit);
        s.drums(chSnare, at(b), bars * bar, full ? "....s......g..s." : "....s.....g.s...", kit);
        s.drums(chRide, at(b), bars * bar, "r...r.r.r...r.r.", kit);
        if (full) s.drums(chHats, at(b), bars * bar, "..h...h...h.h.h.", kit);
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
    s.chords(strings3, at(14), 8 * bar, chorus, stringVoice, 58);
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
    s.chords(strings3, at(34), 8 * bar, chorus, stringVoice, 58);
    tune(34, chorusLine, chorusOrnaments, leadVoice, 8);
    s.arpeggio(chCelesta, at(34), 8 * bar, chorus, "2.......3...1...", celestaVoice, 74);

    // The bridge, six bars without drums, pivots into D flat; the snare gathers on its last bar.
    for (int ch : {chCelesta, chHats}) s.release(ch, at(42));
    s.release(chPianoArp, at(42));
    s.chords(hands, at(42), 6 * bar, bridge, {piano, 24}, 55, "x.......x.......");
    s.chords(strings3, at(42), 6 * bar, bridge, {strings, 18}, 58);
    s.bass(chBass, at(42), 6 * bar, bridge, "R...............", {bass, 34}, 34);
    s.melody(chLead, at(42), bridgeLine, {lead, 26, 0, 6, 8, 0x43, 2});
    s.echo(chLead, chEcho, at(42), 6 * bar - 3, 3, 0.42);
    s.drums(chSnare, at(47), bar, "........s.s.sSSS", kit);
    s.dynamics(chSnare, at(47), bar, 0.4, 1.0);
    s.command(chSnare, at(47) + 15, 'Q', 0x32);

    // The last chorus, a minor third higher, everything in.
    band(48, 8, chorusHigh, true);
    crash(48);
    s.chords(strings3, at(48), 8 * bar, chorusHigh, stringVoice, 58);
    tune(48, chorusLine, chorusOrnaments, leadHigher, 8);
    s.arpeggio(chCelesta, at(48), 8 * bar, chorusHigh, "2...3...1...2...", celestaVoice, 74);

    // Coda in D flat: the verse's first bars come home, then the band thins to the piano.
    band(56, 4, coda, false);
    crash(56);
    s.chords(strings3, at(56), 5 * bar, coda, stringVoice, 58);
    tune(56, codaLine, "J36@64:3", leadVoice, 6);
    s.release(chCelesta, at(56));
    s.dynamics(strings3, at(58), 3 * bar, 1.0, 0.6);
    s.chords(hands, at(60), 2 * bar, score::Progression("Gbm6 Db", bar), pianoVoice, 55, "x...............");
    s.bass(chBass, at(60), 2 * bar, score::Progression("Gbm6 Db", bar), "R...............", bassVoice, 34);
    s.arpeggio(chPianoArp, at(61), 8, coda, "0.1.2.3.", arpVoice, 67);
    s.melody(chCelesta, at(61) + 8, "Ab6:2 Db7:6", celestaVoice);
    for (int r = 0; r < 12; ++r)
        for (int ch : strings3) s.command(ch, at(61) + r, 'D', 0xF2);
    for (int ch : {chStr1, chStr2, chStr3, chBass, chLead, chPiano1, chPiano2, chPiano3, chPianoArp, chEcho, chCelesta})
        s.release(ch, at(62) + 4);
    return s.finish(at(62) + 12, 48);
}

}  // namespace album
