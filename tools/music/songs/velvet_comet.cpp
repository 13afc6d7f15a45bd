// Velvet Comet: D dorian, 96 BPM, swung. Every beat's first eighth runs two rows of eight ticks
// and its second two rows of four, so the whole band swings at two to one: ride, brushes,
// walking bass, piano and organ alike. The dorian sixth, B natural, is the line's hook and sits
// in the chords (the major IV, G9; the ii, Em7; the half-diminished Bm7b5), with the borrowed
// A7 as the dominant. A muted lead whose filter opens inside each note stands right of centre,
// its echo faint left of centre; vibes answer from the left, the piano comps in the middle, an
// organ with a slow rotary shimmer spreads across the back. The head is twelve bars and moves
// on beat 3 as often as on beat 1, the bridge eight; the vibes and the lead each take a chorus,
// and six bars of bass and brushes stand between them and the last head.
#include "album.h"
#include "phrasing.h"

namespace album {

score::Composition velvetComet() {
    score::Song s("Velvet Comet",
                  "A slow comet across a late-night sky, seen from a small\n"
                  "club with the doors open: brushes, vibes and a muted horn.\n"
                  "Key: D minor (dorian, B natural), 96 BPM, swung two to one.",
                  96);

    const int lead = addVoice(s, "Muted lead", synth::tone("lead", {synth::Wave::Pulse25, 36, 12, 55, 96}),
                              {0.02, 0.5, 0.75, 0.25}, 64, false,
                              Colour{.cutoff = 106, .resonance = 28, .sweepFrom = -14, .sweepTo = 26, .sweepSeconds = 0.36,
                                     .sway = 8, .swaySeconds = 5,
                                     .vibratoDepth = 5, .vibratoSpeed = 22, .vibratoRate = 90});
    const int echo = addCopy(s, lead, "Muted echo", {0.02, 0.5, 0.6, 0.6}, true, Colour{.cutoff = 70, .resonance = 10});
    const int keys = addVoice(s, "Tine piano", synth::fm("keys", {1, 1, 1, 0.7, 2.6, 0.03, 50, 82}),
                              {0.002, 1.3, 0.3, 0.7}, 34, true,
                              Colour{.cutoff = 100, .resonance = 14, .sweepFrom = 22, .sweepTo = -12, .sweepSeconds = 1.0});
    const int bass = addVoice(s, "Upright", synth::tone("bass", {synth::Wave::Triangle, 22, 5, 28, 64}),
                              {0.004, 0.45, 0.3, 0.12}, 48, false,
                              Colour{.cutoff = 64, .resonance = 26, .sweepFrom = 18, .sweepTo = -4, .sweepSeconds = 0.2});
    const int vibes = addVoice(s, "Vibes", synth::fm("vibes", {1, 4, 1, 0.45, 1.9, 0.025, 60, 96}),
                               {0.002, 1.3, 0.0, 0.8}, 24, true, Colour{.vibratoDepth = 3, .vibratoSpeed = 40, .vibratoRate = 20});
    // A rotary shimmer: the organ's pitch wavers a little, its pan sways slowly.
    const int organ = addVoice(s, "Velvet organ", synth::pad("organ", {synth::Wave::Organ, 12, 3, 96, 0}),
                               {0.3, 0.5, 0.8, 1.6}, 52, true,
                               Colour{.cutoff = 104, .sway = 10, .swaySeconds = 8, .vibratoDepth = 8, .vibratoSpeed = 34,
                                      .vibratoRate = 30});
    KitSounds sounds;
    sounds.kick = {110, 55, 0.04, 0.16, 0.35, 0.1, 1.2};
    sounds.snare = {200, 340, 0.015, 0.2, 1.0, 2500, 8000, 0.34};   // brushes: almost all swish
    sounds.metal = {4200, 12500, 0.9, 4096, 73};
    sounds.level = 46;
    sounds.cymbalLevel = 38;
    score::Kit kit = addKit(s, sounds);
    // The brush stirring the snare head: a long, soft swish of mid-high noise with no tone and
    // no loop, one a beat.
    score::InstrumentSpec swirl;
    swirl.name = "Brush swirl";
    swirl.sound = synth::single(synth::snare("swirl", {200, 300, 0.0005, 0.22, 0.6, 1400, 6000, 0.45, 16000}));
    swirl.sampleVolume = 50;
    swirl.volume = s.adsr({0.08, 0.1, 1.0, 0.2});
    const int swirlIns = s.instrument(std::move(swirl));
    kit['w'] = {swirlIns, 60, 28};
    kit['W'] = {swirlIns, 60, 40};

    // The stage: the lead right of centre, its echo faint left of centre; vibes left, the piano's
    // voices round the middle, the organ across the back; bass and kick in the middle, the
    // brushes a little right, the ride right and the foot hat left.
    const int chLead = s.channel(44), chEcho = s.channel(24), chVibes = s.channel(16);
    const int chKeys1 = s.channel(16), chKeys2 = s.channel(22), chKeys3 = s.channel(28);
    const int chOrgan1 = s.channel(10), chOrgan2 = s.channel(22), chOrgan3 = s.channel(42), chOrgan4 = s.channel(54);
    const int chBass = s.channel(28), chKick = s.channel(34), chSnare = s.channel(28);
    const int chRide = s.channel(46), chHats = s.channel(18), chSwirl = s.channel(24);
    const std::vector<int> comp = {chKeys1, chKeys2, chKeys3};
    const std::vector<int> organs = {chOrgan1, chOrgan2, chOrgan3, chOrgan4};

    const score::Voice leadVoice{lead, 60, 0, 6, 8, 0x33, 2};
    const score::Voice keysVoice{keys, 40};
    const score::Voice bassVoice{bass, 52};
    const score::Voice vibesVoice{vibes, 44};
    const score::Voice organVoice{organ, 30};

    const int bar = s.rowsPerBar();
    auto at = [&](int b) { return s.bar(b); };

    // The head moves at two paces: whole bars and half bars, the bass stepping down under the
    // tonic in the third.
    const score::Progression head("Dm9 G9 Dm9,Dm9/C Bm7b5,E7 Am7 Fmaj7,Em7 Dm9,G9 Cmaj7,A7 Dm9 G9,Bm7b5 Em7,A7 A7sus4,A7",
                                  bar);
    const score::Progression bridge("Cmaj7 Bm7b5,E7 Am7 Am7/G,D9 G9 Em7,A7 Dm9,G9 Em7,A7", bar);
    const score::Progression stroll("Dm9,G9 Dm9,G9 Bm7b5,E7 Am7 Em7,A7 A7sus4,A7", bar);
    const score::Progression intro("Em7,A7 Em7,A7 Dm9,G9 Em7,A7", bar);

    // The hook: three repeated A's and the dorian B natural on beat 3.
    // The hook: the dorian B natural reached through a triplet of repeated A's and held across
    // beat 3. In the swing's rows of eight, eight, four and four ticks the first three rows of a
    // beat fall on its triplets.
    const char* headLine =
        "r:2 A5:2 A5:1 A5:1 B5:4 D6:6 | C6:2 B5:1 A5:1 G5:8 r:4 | r:2 A5:2 A5:1 A5:1 B5:4 F6:6 |"
        "E6:4 D6:1 C6:1 B5:2 G#5'A5:6 r:2 | r:2 C6:2 C6:1 C6:1 E6:4 D6:6 | C6:4 A5:1 B5:1 C6:2 B5:8 |"
        "A5:2 B5:1 C6:1 D6:4 /F6:2 E6:6 | E6:6w D6:1 C#6:1 D6:2 C#6:6 | r:2 D6:2 D6:1 D6:1 E6:4 A6:6 |"
        "G6:2 F6:1 E6:1 D6:2 B5:2 A5:4 B5:4j37 | C6:4 B5:2 A5:1 G5:1 E5:6 C#6:2 | ~D6:6 C#6:1 D6:1 E6:8";
    // The same line for the vibes to double, without the lead's ornaments.
    const char* vibesHead =
        "r:2 A5:2 A5:1 A5:1 B5:4 D6:6 | C6:2 B5:1 A5:1 G5:8 r:4 | r:2 A5:2 A5:1 A5:1 B5:4 F6:6 |"
        "E6:4 D6:1 C6:1 B5:2 A5:6 r:2 | r:2 C6:2 C6:1 C6:1 E6:4 D6:6 | C6:4 A5:1 B5:1 C6:2 B5:8 |"
        "A5:2 B5:1 C6:1 D6:4 F6:2 E6:6 | E6:6 D6:1 C#6:1 D6:2 C#6:6 | r:2 D6:2 D6:1 D6:1 E6:4 A6:6 |"
        "G6:2 F6:1 E6:1 D6:2 B5:2 A5:4 B5:4 | C6:4 B5:2 A5:1 G5:1 E5:6 C#6:2 | D6:6 C#6:1 D6:1 E6:8";
    const char* bridgeLine =
        "G6:4 G6:1 G6:1 E6:2 B6:8 | A6:2 G6:2 F6:2 G#6:4 E6:6 | r:4 E6:1 E6:1 E6:2 G6:2 A6:6 |"
        "G6:2 F#6:1 E6:1 D6:2 C6:2 A5:8 | B5:6 C6:2 D6:2 D6:2 F6:4 | E6:2 E6:1 D6:1 B5:4 C#6:8t1 |"
        "D6:2 E6:2 F6:2 ~G6:6 A6:4 | B6:4 A6:1 G6:1 E6:2 C#6:8";
    const char* vibesSolo =
        "A6:2 F6:2 E6:2 D6:2 C6:2 A5:2 D6:4 | r:4 B5:1 C6:1 B5:2 A5:4 G5:4 | A5:2 B5:2 C6:2 D6:2 E6:2 F6:2 A6:4 |"
        "G#6:2 F6:2 E6:2 D6:2 B5:4 G#5:4 | A5:2 C6:2 E6:2 G6:2 B6:6 A6:2 | F6:2 E6:2 C6:2 A5:2 G5:4 B5:4 |"
        "D6:2 F6:2 A6:2 C7:2 B6:4 A6:4 | G6:2 E6:2 C6:2 A5:2 C#6:4 E6:4 | F6:2 E6:2 D6:2 A5:2 B5:4 D6:4 |"
        "G6:2 F6:2 D6:2 B5:2 A5:4 F6:4 | E6:2 G6:2 B6:2 D7:2 C#7:4 A6:4 | G6:2 F6:2 E6:2 D6:2 C#6:4 A5:4";
    const char* leadSolo =
        "r:2 E6:2 E6:1 G6:1 B6:4 A6:6 | A6:2 G6:1 F6:1 E6:2 G#6:4 B6:6 | C7:4 C7:2 B6:2 A6:2 G6:2 E6:4 |"
        "G6:1 F#6:1 E6:2 D6:4 F#6'G6:2 A6:6 | /B6:6 A6:2 G6:2 F6:2 D6:4 | E6:2 G6:2 B6:4 A6:2 G6:2 E6:4 |"
        "F6:2 F6:1 E6:1 D6:2 B5:4 D6:6j37 | E6:4 C#6:4 A5:8";

    auto crash = [&](int b) { s.drums(chRide, at(b), 1, "C", kit); };
    // The band: comping on one and the swung "and" of two, a walking bass with a ghosted skip,
    // the ride's "ding, ding-a", the hat on two and four, brush ghosts and a swirl on every beat,
    // the organ held underneath.
    auto trio = [&](int b, int bars, const score::Progression& p, bool kick) {
        s.chords(comp, at(b), bars * bar, p, keysVoice, 57, "x.....x.......x.x.....x...x.....");
        s.bass(chBass, at(b), bars * bar, p, "R...3...5...L.o.R...5...O...L...", bassVoice, 34);
        s.chords(organs, at(b), bars * bar, p, organVoice, 53);
        s.drums(chRide, at(b), bars * bar, "r...r.r.r...r.r.", kit);
        s.drums(chHats, at(b), bars * bar, "....h.......h...", kit);
        s.drums(chSnare, at(b), bars * bar, "..g.......g...g...g...g.....s.g.", kit);
        s.drums(chSwirl, at(b), bars * bar, "W...w...W...w...", kit);
        if (kick) s.drums(chKick, at(b), bars * bar, "k.........k.....", kit);
    };
    auto echoed = [&](int b, int bars) { s.echo(chLead, chEcho, at(b), bars * bar - 6, 6, 0.3, echo); };

    // Intro: a bar of brushes and ride alone, then the bass walks in under the piano's ii-V.
    s.drums(chRide, at(0), 4 * bar, "r...r.r.r...r.r.", kit);
    s.drums(chSwirl, at(0), 4 * bar, "W...w...W...w...", kit);
    s.drums(chSnare, at(0), 4 * bar, "..g.......g...g.", kit);
    s.bass(chBass, at(1), 3 * bar, intro, "R...3...5...L...", bassVoice, 34);
    s.chords(comp, at(2), 2 * bar, intro, keysVoice, 57, "x.....x...x.....");
    s.chords(organs, at(3), bar, intro, organVoice, 53);
    s.drums(chSnare, at(3), bar, "..g...g...g.s.s.", kit);

    // Head and bridge.
    trio(4, 12, head, true);
    crash(4);
    s.melody(chLead, at(4), headLine, leadVoice);
    echoed(4, 12);
    s.arpeggio(chVibes, at(4), 12 * bar, head, "........2.....3.", {vibes, 30}, 62);
    trio(16, 8, bridge, true);
    crash(16);
    s.melody(chLead, at(16), bridgeLine, leadVoice);
    echoed(16, 8);
    s.arpeggio(chVibes, at(16), 8 * bar, bridge, "..2.....", {vibes, 30}, 66);

    // The vibes' chorus over the head's changes, the lead answering two notes at a time.
    s.release(chLead, at(24));
    trio(24, 12, head, true);
    crash(24);
    s.melody(chVibes, at(24), vibesSolo, vibesVoice);
    for (int b : {25, 29, 33}) s.melody(chLead, at(b) + 8, "B5:2 B5:2 ~D6:3 r:1", {lead, 40, 0, 6, 8, 0x33, 2});
    // The lead's chorus over the bridge.
    trio(36, 8, bridge, true);
    crash(36);
    s.melody(chLead, at(36), leadSolo, leadVoice);
    echoed(36, 8);
    s.arpeggio(chVibes, at(36), 8 * bar, bridge, "0.......2.......", {vibes, 30}, 62);

    // Six bars of bass and brushes, the vibes ringing a chord now and then, the organ low.
    s.release(chLead, at(44));
    s.bass(chBass, at(44), 6 * bar, stroll, "R...3...5...L.o.", {bass, 44}, 34);
    s.chords(organs, at(44), 6 * bar, stroll, {organ, 22}, 53);
    s.drums(chSnare, at(44), 6 * bar, "..g.......g...g.", kit);
    s.drums(chSwirl, at(44), 6 * bar, "W...w...W...w...", kit);
    s.drums(chHats, at(44), 6 * bar, "....h.......h...", kit);
    s.arpeggio(chVibes, at(44), 6 * bar, stroll, "0...............2.......1.......", {vibes, 34}, 62);
    s.chords(comp, at(48), 2 * bar, stroll, {keys, 28}, 57, "x.......x.......");
    s.drums(chRide, at(49), bar, "........r.r.r.rr", kit);
    s.drums(chSnare, at(49) + 12, 4, "s.S.", kit);
    s.command(chSnare, at(49) + 14, 'Q', 0x34);
    // The vibes' motor turns on while they ring alone.
    phrasing::hold(s, chVibes, at(44), 6 * bar, 'R', 0x64);

    // The last head, vibes doubling the lead an octave up, and a two-bar tag into a last chord
    // that rings.
    trio(50, 12, head, true);
    crash(50);
    s.melody(chLead, at(50), headLine, leadVoice);
    echoed(50, 12);
    s.melody(chVibes, at(50), vibesHead, {vibes, 30, 12});
    const score::Progression tag("Fmaj7,Em7 A7sus4,A7", bar);
    trio(62, 2, tag, true);
    crash(62);
    s.melody(chLead, at(62), "C6:2 C6:2 B5:2 A5:2 G5:4 B5:4 | A5:4 A5:2 B5:2 C#6:4 E6:4", leadVoice);
    s.melody(chVibes, at(62), "A6:8 G6:8 | D7:8 C#7:8", vibesVoice);
    const score::Progression last("Dm6", bar);
    s.chords(comp, at(64), 1, last, keysVoice, 57, "x");
    s.chords(organs, at(64), 1, last, organVoice, 53);
    s.bass(chBass, at(64), 1, last, "R", bassVoice, 34);
    s.drums(chKick, at(64), 1, "k", kit);
    s.drums(chRide, at(64), 1, "C", kit);
    s.drums(chSwirl, at(64), 1, "W", kit);
    s.melody(chLead, at(64), "C#6'D6:16", leadVoice);
    s.melody(chVibes, at(64), "F6:2 A6:2 B6:2 D7:10", vibesVoice);
    for (int r = 0; r < 2 * bar; r += 2)
        for (int ch : organs) s.command(ch, at(64) + r, 'D', 0xF1);
    for (int ch : {chBass, chLead, chKeys1, chKeys2, chKeys3, chVibes}) s.release(ch, at(65));
    for (int ch : organs) s.release(ch, at(65) + 8);
    s.shuffle(0, at(64), {8, 8, 4, 4});
    return s.finish(at(66) + 8, 48);
}

}  // namespace album
