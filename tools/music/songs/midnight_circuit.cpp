// Midnight Circuit: A minor, 138 BPM. The album's fastest and darkest: octave-jumping
// sixteenth bass, tracker chord arpeggios, a square lead and a four-to-the-floor drive.
#include "album.h"

namespace album {

score::Composition midnightCircuit() {
    score::Song s("Midnight Circuit",
                  "Empty streets at full speed, signals changing for nobody,\n"
                  "arpeggios racing the square lead to the next light.\n"
                  "Key: A minor, 138 BPM.",
                  138);

    const int lead = addVoice(s, "Square lead", synth::tone("lead", {synth::Wave::Square, 40, 16, 60, 88, 8, 6}),
                              {0.003, 0.3, 0.6, 0.1}, 36, false, Colour{.vibratoDepth = 3, .vibratoSpeed = 32});
    // An acid bass: resonance high, the filter snapping shut after each note's attack.
    const int bass = addVoice(s, "Drive bass", synth::tone("bass", {synth::Wave::Saw, 48, 14, 28, 64}),
                              {0.002, 0.12, 0.5, 0.03}, 46, false,
                              Colour{.cutoff = 60, .resonance = 40, .sweepFrom = 32, .sweepTo = -16, .sweepSeconds = 0.11});
    const int arp = addVoice(s, "Chip arp", synth::tone("arp", {synth::Wave::Pulse12, 24, 0, 57, 93}),
                             {0.002, 0.3, 0.5, 0.05}, 22, false,
                             Colour{.cutoff = 90, .resonance = 60, .sweepFrom = 28, .sweepTo = -20, .sweepSeconds = 0.2});
    const int pad = addVoice(s, "Night pad", synth::pad("pad", {synth::Wave::Square, 9, 3, 100, 5}),
                             {0.5, 0.6, 0.8, 0.8}, 18, true, Colour{.cutoff = 74, .sway = 28, .swaySeconds = 3.5});
    const int stab = addVoice(s, "Brass stab", synth::fm("stab", {1, 1, 1, 2.2, 3.5, 0.04, 55, 84}),
                              {0.003, 0.25, 0.3, 0.1}, 28);
    KitSounds sounds;
    sounds.kick = {190, 60, 0.03, 0.16, 0.36, 0.5, 2.0};
    sounds.snare = {180, 320, 0.04, 0.09, 0.85, 1000, 10000, 0.24};
    sounds.clap = true;
    sounds.clapSpec = {1500, 0.06, 0.22};
    sounds.metal = {7500, 17000, 0.5, 4096, 13};
    sounds.level = 58;
    const score::Kit kit = addKit(s, sounds);

    // Lead left and its echo hard right; the two arpeggios on opposite sides, the stabs right;
    // kick and bass a little apart, so their hits alternate sides.
    const int chLead = s.channel(18), chEcho = s.channel(64), chArp = s.channel(60);
    const int chPad1 = s.channel(0), chPad2 = s.channel(64), chBass = s.channel(42);
    const int chKick = s.channel(22), chSnare = s.channel(44), chHats = s.channel(4);
    const int chPerc = s.channel(48), chStab = s.channel(52), chArp2 = s.channel(8);
    const std::vector<int> pads = {chPad1, chPad2};

    const score::Voice leadVoice{lead, 46, 0, 4, 6, 0x63, 1};
    const score::Voice bassVoice{bass, 52};
    const score::Voice arpVoice{arp, 30};
    const score::Voice padVoice{pad, 34};
    const score::Voice stabVoice{stab, 40};

    const int bar = s.rowsPerBar();
    const score::Progression drive("Am F/A C/G G Am Dm7 G Em", bar);
    const score::Progression tension("Dm Am F E Dm Am F,G E", bar);
    const score::Progression under("Am Am F F C C G E", bar);

    const char* hook =
        "A5:2 C6:2 E6:2 A6:4 G6:2 E6:2 D6:2 | C6:4 A5:2 C6:4 D6:2 E6:4 | G6:2 E6:2 G6:2 C7:4 B6:2 G6:2 E6:2 |"
        "D6:6 B5:2 G5:4 B5:4 | A5:2 C6:2 E6:2 A6:4 G6:2 E6:2 D6:2 | C6:4 A5:2 C6:4 D6:2 E6:4 |"
        "D6:2 E6:2 G6:2 B6:4 A6:2 G6:2 D6:2 | E6:8 B5:4 E6:4";
    const char* tensionLine =
        "F6:6 E6:2 D6:4 A5:4 | E6:6 D6:2 C6:4 A5:4 | C6:4 D6:4 F6:4 A6:4 | G#6:12 E6:4 |"
        "F6:6 E6:2 D6:4 F6:4 | A6:6 G6:2 E6:4 C6:4 | D6:4 F6:4 G6:4 B6:4 | ~G#6:8 B6:4 E7:4";

    auto at = [&](int b) { return s.bar(b); };
    auto chordArp = [&](int ch, int b, int bars, const score::Progression& p, const char* pattern) {
        s.arpeggio(ch, at(b), bars * bar, p, pattern, arpVoice, 69);
    };
    auto engine = [&](int b, int bars, const score::Progression& p, bool full) {
        s.bass(chBass, at(b), bars * bar, p, full ? "RROrRROrRROrRRO5" : "R.R.R.R.R.R.R.R.", bassVoice, 40);
        s.drums(chKick, at(b), bars * bar, "k...k...k...k...", kit);
        if (full) {
            s.drums(chSnare, at(b), bars * bar, "....c.......c...", kit);
            s.drums(chHats, at(b), bars * bar, "h.o.h.o.h.o.h.oH", kit);
        } else {
            s.drums(chHats, at(b), bars * bar, "..o...o...o...o.", kit);
        }
    };
    auto roll = [&](int b) {
        s.drums(chSnare, at(b), bar, "s.s.s.s.ssssS...", kit);
        s.dynamics(chSnare, at(b), bar, 0.5, 1.0);
        s.command(chSnare, at(b) + 12, 'Q', 0x13);
    };

    // Intro: the arpeggio starts the engine alone, then the kick and the bass.
    chordArp(chArp, 0, 8, drive, "0120");
    s.dynamics(chArp, at(0), 4 * bar, 0.4, 1.0);
    engine(4, 4, drive, false);
    s.chords(pads, at(4), 4 * bar, drive, padVoice, 60);
    roll(7);

    // A: the hook.
    for (int b : {8, 40, 56}) {
        s.drums(chPerc, at(b), 1, "C", kit);
        engine(b, 7, drive, true);
        chordArp(chArp, b, 8, drive, "0120");
        s.chords(pads, at(b), 8 * bar, drive, padVoice, 60);
        s.melody(chLead, at(b), hook, leadVoice);
        s.echo(chLead, chEcho, at(b), 8 * bar - 3, 3, 0.4);
        for (int r = 0; r < 8 * bar; ++r) s.command(chArp, at(b) + r, 'Y', 0x6A);
        if (b == 56) chordArp(chArp2, b, 8, drive, "..2...3...2...1.");
        s.bass(chBass, at(b + 7), bar, drive, "RROrRROrRROrRRO5", bassVoice, 40);
        s.drums(chKick, at(b + 7), bar, "k...k...k...k.k.", kit);
        s.drums(chPerc, at(b + 7), bar, "........t.t.m.f.", kit);
    }
    // B: the harmonic-minor turn, brass stabs answering the lead.
    for (int b : {16, 48, 64}) {
        s.release(chLead, at(b));
        s.drums(chPerc, at(b), 1, "C", kit);
        engine(b, 7, tension, true);
        chordArp(chArp, b, 8, tension, "0121");
        chordArp(chArp2, b, 8, tension, "..2...2...2...2.");
        s.melody(chLead, at(b), tensionLine, leadVoice);
        s.echo(chLead, chEcho, at(b), 8 * bar - 3, 3, 0.4);
        s.chords({chStab}, at(b), 8 * bar, tension, stabVoice, 64, "......x.......x.");
        roll(b + 7);
        s.bass(chBass, at(b + 7), bar, tension, "RROrRROrRROrRRO5", bassVoice, 40);
    }
    // Breakdown: only the pads and a slow arpeggio, then the engine comes back piece by piece.
    s.release(chLead, at(24));
    s.chords(pads, at(24), 8 * bar, under, padVoice, 60);
    s.command(chPerc, at(24), 'V', 0x54);
    s.command(chPerc, at(32), 'V', 0x80);
    chordArp(chArp, 24, 8, under, "0.1.2.3.2.1.2.1.");
    s.dynamics(chArp, at(24), 8 * bar, 0.5, 1.0);
    s.bass(chBass, at(28), 4 * bar, under, "R.......R.......", bassVoice, 40);
    s.melody(chStab, at(28), "E6:8 C6:8 | A5:8 C6:8 | E6:8 G6:8 | G#6:8 B6:8", stabVoice);
    s.drums(chKick, at(30), 2 * bar, "k...k...k...k...", kit);
    roll(31);
    // A': the hook an octave lower with the arpeggio on top; then A, B, A with a second
    // arpeggio, and B once more.
    s.drums(chPerc, at(32), 1, "C", kit);
    engine(32, 8, drive, true);
    chordArp(chArp, 32, 8, drive, "2301");
    s.chords(pads, at(32), 8 * bar, drive, padVoice, 60);
    s.melody(chLead, at(32), hook, {lead, 46, -12, 4, 6, 0x63, 1});
    s.echo(chLead, chEcho, at(32), 8 * bar - 3, 3, 0.4);

    // The second arpeggio and the stabs stop where their sections end.
    for (int b : {24, 32, 40, 56, 72})
        for (int ch : {chArp2, chStab}) s.release(ch, at(b));

    // Outro: the engine winds down to the arpeggio and a last A minor.
    s.release(chLead, at(72));
    s.drums(chPerc, at(72), 1, "C", kit);
    engine(72, 4, drive, false);
    chordArp(chArp, 72, 8, drive, "0120");
    s.dynamics(chArp, at(72), 8 * bar, 1.0, 0.3);
    s.chords(pads, at(72), 8 * bar, drive, padVoice, 60);
    s.bass(chBass, at(76), 4 * bar, drive, "R.......R.......", bassVoice, 40);
    s.drums(chPerc, at(80), 1, "C", kit);
    s.chords(pads, at(80), bar, score::Progression("Am", bar), padVoice, 60);
    s.bass(chBass, at(80), 1, drive, "R", bassVoice, 40);
    s.drums(chKick, at(80), 1, "K", kit);
    s.melody(chLead, at(80), "A5:8 r:8", leadVoice);
    for (int r = 0; r < bar; ++r)
        for (int ch : pads) s.command(ch, at(80) + r, 'D', 0xF1);
    for (int ch : {chPad1, chPad2, chBass, chArp}) s.release(ch, at(81));
    return s.finish(at(82), 48);
}

}  // namespace album
