// Velvet Comet: E flat major, 104 BPM, swung. Seventh chords on an electric piano, a walking
// bass, a soft gliding saw and vibes taking turns at the tune over a ride cymbal.
#include "album.h"

namespace album {

score::Composition velvetComet() {
    score::Song s("Velvet Comet",
                  "A slow comet across a late-night sky, seen from a small\n"
                  "club with the doors open: walking bass, vibes and velvet.\n"
                  "Key: E flat major, 104 BPM, swung.",
                  104);

    const int lead = addVoice(s, "Velvet saw lead", synth::tone("lead", {synth::Wave::Saw, 30, 6, 55, 86, 8, 4}),
                              {0.02, 0.5, 0.7, 0.2}, 50);
    const int piano = addVoice(s, "Tine piano", synth::fm("piano", {1, 1, 1, 0.6, 3.0, 0.025, 53, 80}),
                               {0.002, 1.2, 0.15, 0.3}, 24, true,
                               Colour{.cutoff = 96, .resonance = 16, .sweepFrom = 20, .sweepTo = -20, .sweepSeconds = 1.2});
    const int bass = addVoice(s, "Upright", synth::tone("bass", {synth::Wave::Triangle, 20, 5, 28, 64}),
                              {0.004, 0.5, 0.35, 0.08}, 60, false, Colour{.cutoff = 62, .resonance = 24});
    const int vibes = addVoice(s, "Vibes", synth::fm("vibes", {1, 4, 1, 0.5, 1.8, 0.03, 60, 92}),
                               {0.002, 1.4, 0.0, 0.5}, 32, true);
    const int pad = addVoice(s, "Velvet pad", synth::pad("pad", {synth::Wave::Hollow, 9, 3, 96, 0}),
                             {0.7, 0.6, 0.8, 0.9}, 18, true, Colour{.cutoff = 80, .sway = 30, .swaySeconds = 9.2});
    KitSounds sounds;
    sounds.kick = {130, 60, 0.04, 0.18, 0.4, 0.15, 1.3};
    sounds.snare = {220, 420, 0.02, 0.13, 1.0, 2000, 7000, 0.28};
    sounds.metal = {4500, 13000, 0.9, 4096, 29};
    sounds.level = 48;
    sounds.cymbalLevel = 36;
    const score::Kit kit = addKit(s, sounds);

    // The club's stage from the tables: saw left and its echo right, vibes right, the piano's
    // voices spread across, the ride left and the hats right.
    const int chLead = s.channel(16), chEcho = s.channel(64), chVibes = s.channel(54);
    const int chKeys1 = s.channel(4), chKeys2 = s.channel(18), chKeys3 = s.channel(46);
    const int chKeys4 = s.channel(60), chBass = s.channel(42), chKick = s.channel(22);
    const int chSnare = s.channel(44), chRide = s.channel(8), chHats = s.channel(56);
    const int chPad1 = s.channel(0), chPad2 = s.channel(64);
    const std::vector<int> keys = {chKeys1, chKeys2, chKeys3, chKeys4};
    const std::vector<int> pads = {chPad1, chPad2};

    const score::Voice leadVoice{lead, 44, 0, 5, 6, 0x44, 2};
    const score::Voice pianoVoice{piano, 38};
    const score::Voice bassVoice{bass, 54};
    const score::Voice vibesVoice{vibes, 42};
    const score::Voice padVoice{pad, 28};

    const int bar = s.rowsPerBar();
    const score::Progression head("Ebmaj7 Cm7 Fm7 Bb7 Ebmaj7 Cm7 Fm7,Bb7 Ebmaj7", bar);
    const score::Progression turn("Abmaj7 Bb7 Gm7 Cm7 Fm7 Bb7 Ebmaj7 C7", bar);
    const score::Progression bridge("Abmaj7 Abm6 Gm7 C7 Fm7 Bb7 Gm7,C7 Fm7,Bb7", bar);

    const char* headLine =
        "G5:3 Bb5:3 D6:6 C6:2 Bb5:2 | Eb6:6 D6:2 C6:4 G5:4 | Ab5:3 C6:3 Eb6:6 D6:2 C6:2 | D6:6 C6:2 Bb5:4 Ab5:4 |"
        "G5:3 Bb5:3 D6:6 Eb6:2 F6:2 | G6:8 F6:4 Eb6:4 | C6:4 Eb6:4 D6:4 Ab5:4 | G5:12 r:4";
    const char* headLine2 =
        "G5:3 Bb5:3 D6:6 C6:2 Bb5:2 | Eb6:6 D6:2 C6:4 G5:4 | Ab5:3 C6:3 Eb6:6 F6:2 G6:2 | Ab6:6 G6:2 F6:4 D6:4 |"
        "Eb6:3 G6:3 Bb6:6 Ab6:2 G6:2 | ~Bb6:8 G6:4 Eb6:4 | F6:4 Ab6:4 G6:4 F6:4 | Eb6:12 r:4";
    const char* turnLine =
        "C6:4 Eb6:4 G6:8 | F6:4 D6:4 Bb5:8 | Bb5:3 D6:3 F6:6 Eb6:2 D6:2 | Eb6:8 G5:8 | Ab5:4 C6:4 F6:6 Eb6:2 |"
        "D6:4 F6:4 Ab6:8 | G6:4 F6:4 Eb6:6 Bb5:2 | ~E6:8 G6:4 Bb6:4";
    const char* bridgeLine =
        "Eb6:8 C6:4 G5:4 | Eb6:8 Cb6:4 Ab5:4 | D6:8 Bb5:4 F5:4 | E6:8 C6:4 Bb5:4 | Ab5:8 C6:4 F6:4 |"
        "D6:8 F6:4 Ab6:4 | G6:6 F6:2 E6:8 | Eb6:8 D6:8";
    const char* solo =
        "G6:2 Ab6:2 G6:2 Eb6:2 C6:4 ~Eb6:4 | Cb6:3 Eb6:3 Ab6:6 F6:4 | F6:2 G6:2 F6:2 D6:2 Bb5:4 ~D6:4 |"
        "E6:3 G6:3 Bb6:6 C7:4 | Ab6:3 F6:3 C6:6 Eb6:4 | D6:3 F6:3 Ab6:4 ~Bb6:6 | G6:4 E6:4 Bb6:4 ~C7:4 |"
        "Bb6:4 Ab6:4 F6:4 D6:4";

    auto at = [&](int b) { return s.bar(b); };
    const char* comp = "x.....x...x.....";
    auto band = [&](int b, int bars, const score::Progression& p, bool kick) {
        s.chords(keys, at(b), bars * bar, p, pianoVoice, 55, comp);
        s.bass(chBass, at(b), bars * bar, p, "R...3...5...L...", bassVoice, 39);
        s.drums(chRide, at(b), bars * bar, "r...r..rr...r..r", kit);
        s.drums(chHats, at(b), bars * bar, "....h.......h...", kit);
        s.drums(chSnare, at(b), bars * bar, "..g.......g...g.", kit);
        if (kick) s.drums(chKick, at(b), bars * bar, "k.........k.....", kit);
    };
    auto crash = [&](int b) { s.drums(chRide, at(b), 1, "C", kit); };

    // Intro: the piano alone over the ride, then the bass walks in.
    s.chords(keys, at(0), 4 * bar, turn, pianoVoice, 55, comp);
    s.drums(chRide, at(0), 4 * bar, "r...r..rr...r..r", kit);
    s.bass(chBass, at(2), 2 * bar, turn, "R...3...5...L...", bassVoice, 39);
    s.drums(chSnare, at(3), bar, "..........g.s.ss", kit);

    // Head twice: the saw, then vibes doubling it an octave up.
    crash(4);
    band(4, 16, head, true);
    s.melody(chLead, at(4), headLine, leadVoice);
    s.echo(chLead, chEcho, at(4), 8 * bar - 3, 3, 0.35);
    s.melody(chLead, at(12), headLine2, leadVoice);
    s.melody(chVibes, at(12), headLine2, {vibes, 28, 12});
    s.echo(chLead, chEcho, at(12), 8 * bar - 3, 3, 0.35);

    // Turnaround with pads.
    crash(20);
    band(20, 8, turn, true);
    s.chords(pads, at(20), 8 * bar, turn, padVoice, 62);
    s.melody(chLead, at(20), turnLine, leadVoice);
    s.echo(chLead, chEcho, at(20), 8 * bar, 3, 0.35);

    // Bridge: the vibes take it, the saw listens.
    s.release(chLead, at(28));
    band(28, 8, bridge, false);
    s.command(chKick, at(28), 'V', 0x50);
    s.command(chKick, at(36), 'V', 0x80);
    s.melody(chVibes, at(28), bridgeLine, vibesVoice);
    s.echo(chVibes, chEcho, at(28), 8 * bar, 6, 0.35);
    // The vibes' motor: tremolo on the notes as they ring (not on the swung eighths, whose
    // command column holds the delay).
    for (int r = 0; r < 8 * bar; ++r)
        if (r % 4 != 2) s.command(chVibes, at(28) + r, 'R', 0x73);

    // Head again, then the turn.
    crash(36);
    band(36, 8, head, true);
    s.melody(chLead, at(36), headLine, leadVoice);
    s.echo(chLead, chEcho, at(36), 8 * bar - 3, 3, 0.35);
    s.arpeggio(chVibes, at(36), 8 * bar, head, "........2.....3.", vibesVoice, 70);
    crash(44);
    band(44, 8, turn, true);
    s.chords(pads, at(44), 8 * bar, turn, padVoice, 62);
    s.melody(chLead, at(44), turnLine, leadVoice);
    s.echo(chLead, chEcho, at(44), 8 * bar, 3, 0.35);

    // The saw's solo over the bridge, pads under it.
    band(52, 8, bridge, true);
    s.chords(pads, at(52), 8 * bar, bridge, padVoice, 62);
    s.melody(chLead, at(52), solo, leadVoice);
    s.echo(chLead, chEcho, at(52), 8 * bar, 3, 0.35);
    // The solo runs on for a turnaround, a twelve-bar chorus before the last head.
    const score::Progression turnaround("Cm7 F7 Fm7 Bb7", bar);
    band(60, 4, turnaround, true);
    s.chords(pads, at(60), 4 * bar, turnaround, padVoice, 62);
    s.melody(chLead, at(60),
             "G6:3 Eb6:3 C6:2 Bb5:4 ~C6:4 | A5:3 C6:3 Eb6:2 F6:4 A6:4 | Ab6:3 F6:3 C6:2 Eb6:4 ~F6:4 |"
             "D6:4 F6:4 Ab6:4 Bb6:4",
             leadVoice);
    s.echo(chLead, chEcho, at(60), 4 * bar - 3, 3, 0.35);

    // Last head with both voices, and a tag that slows into the final chord.
    crash(64);
    band(64, 8, head, true);
    s.melody(chLead, at(64), headLine2, leadVoice);
    s.melody(chVibes, at(64), headLine2, {vibes, 28, 12});
    s.echo(chLead, chEcho, at(64), 8 * bar - 3, 3, 0.35);
    band(72, 2, score::Progression("Fm7 Bb7", bar), false);
    s.melody(chLead, at(72), "C6:4 Eb6:4 D6:4 Ab5:4 | Bb5:8 D6:8", leadVoice);
    s.melody(chVibes, at(72), "Ab6:8 F6:8 | D6:8 F6:8", vibesVoice);
    crash(74);
    s.chords(keys, at(74), bar, score::Progression("Ebmaj9", bar), pianoVoice, 55, "x...............");
    s.chords(pads, at(74), bar, score::Progression("Ebmaj7", bar), padVoice, 62);
    s.bass(chBass, at(74), 1, head, "R", bassVoice, 39);
    s.drums(chKick, at(74), 1, "k", kit);
    s.melody(chLead, at(74), "G5:16", leadVoice);
    s.melody(chVibes, at(74), "Eb6:2 G6:2 Bb6:2 D7:10", vibesVoice);
    for (int r = 0; r < 8; ++r)
        for (int ch : pads) s.command(ch, at(75) + r, 'D', 0xF1);
    for (int ch : {chPad1, chPad2, chBass, chLead, chKeys1, chKeys2, chKeys3, chKeys4}) s.release(ch, at(75) + 8);
    // Every off-beat eighth comes late, a triplet feel.
    s.swing(0, at(76) + 8, 4, 2);
    return s.finish(at(76) + 8, 48);
}

}  // namespace album
