// Velvet Comet: D minor with a dorian sixth, 96 BPM, swung. Every beat's first eighth runs
// eight ticks a row and its second four, so the whole band swings at two to one: ride skips,
// brushes, walking bass and comping alike. A muted lead whose filter opens inside each note
// sits in the middle, vibes answer from the right, an electric piano comps from the left. The
// head is twelve bars, the bridge eight; the vibes and the lead each take a chorus, and six
// bars of bass and brushes stand between them and the last head.
#include "album.h"
#include "phrasing.h"

namespace album {

score::Composition velvetComet() {
    score::Song s("Velvet Comet",
                  "A slow comet across a late-night sky, seen from a small\n"
                  "club with the doors open: brushes, vibes and a muted horn.\n"
                  "Key: D minor (dorian), 96 BPM, swung two to one.",
                  96);

    const int lead = addVoice(s, "Muted lead", synth::tone("lead", {synth::Wave::Pulse25, 36, 12, 55, 96}),
                              {0.02, 0.5, 0.75, 0.18}, 64, false,
                              Colour{.cutoff = 100, .resonance = 28, .sweepFrom = -14, .sweepTo = 26, .sweepSeconds = 0.36,
                                     .sway = 12, .swaySeconds = 5,
                                     .vibratoDepth = 5, .vibratoSpeed = 22, .vibratoRate = 90});
    const int keys = addVoice(s, "Tine piano", synth::fm("keys", {1, 1, 1, 0.5, 2.6, 0.03, 50, 82}),
                              {0.002, 1.3, 0.15, 0.3}, 15, true,
                              Colour{.cutoff = 92, .resonance = 14, .sweepFrom = 22, .sweepTo = -18, .sweepSeconds = 1.0});
    const int bass = addVoice(s, "Upright", synth::tone("bass", {synth::Wave::Triangle, 22, 5, 28, 64}),
                              {0.004, 0.45, 0.3, 0.08}, 60, false,
                              Colour{.cutoff = 60, .resonance = 26, .sweepFrom = 18, .sweepTo = -4, .sweepSeconds = 0.2});
    const int vibes = addVoice(s, "Vibes", synth::fm("vibes", {1, 4, 1, 0.45, 1.9, 0.025, 60, 96}),
                               {0.002, 1.3, 0.0, 0.5}, 21, true, Colour{.vibratoDepth = 3, .vibratoSpeed = 40, .vibratoRate = 20});
    const int organ = addVoice(s, "Velvet organ", synth::pad("organ", {synth::Wave::Organ, 8, 3, 96, 0}),
                               {0.4, 0.5, 0.8, 0.7}, 16, true, Colour{.cutoff = 76, .sway = 24, .swaySeconds = 8});
    KitSounds sounds;
    sounds.kick = {110, 55, 0.04, 0.16, 0.35, 0.1, 1.2};
    sounds.snare = {200, 340, 0.015, 0.2, 1.0, 2500, 8000, 0.34};   // brushes: almost all swish
    sounds.metal = {4200, 12500, 0.9, 4096, 73};
    sounds.level = 46;
    sounds.cymbalLevel = 38;
    const score::Kit kit = addKit(s, sounds);

    // The lead in the middle, vibes right, the piano's voices left of centre, organ wide, the
    // ride left of centre and the foot hat right.
    const int chLead = s.channel(32), chVibes = s.channel(64), chKeys1 = s.channel(0);
    const int chKeys2 = s.channel(6), chKeys3 = s.channel(14), chBass = s.channel(36);
    const int chKick = s.channel(24), chSnare = s.channel(46), chRide = s.channel(4);
    const int chHats = s.channel(60), chOrgan1 = s.channel(0), chOrgan2 = s.channel(64);
    const std::vector<int> comp = {chKeys1, chKeys2, chKeys3};
    const std::vector<int> organs = {chOrgan1, chOrgan2};

    const score::Voice leadVoice{lead, 46, 0, 6, 8, 0x33, 2};
    const score::Voice keysVoice{keys, 36};
    const score::Voice bassVoice{bass, 52};
    const score::Voice vibesVoice{vibes, 42};
    const score::Voice organVoice{organ, 28};

    const int bar = s.rowsPerBar();
    auto at = [&](int b) { return s.bar(b); };

    const score::Progression head("Dm9 Dm9 Gm7 Gm7 Dm9 Bbmaj7 Em7b5 A7 Dm9 Bb7 A7sus4 A7", bar);
    const score::Progression bridge("Bbmaj7 F/A Gm7 C9 Fmaj7 Fm6 Em7b5 A7", bar);
    const score::Progression vamp("Dm9 Dm9 Gm7 Gm7 Em7b5 A7", bar);

    const char* headLine =
        "r:2 D6:2 F6:2 A6:6 F6:4 | E6:2 D6:2 C6:2 A5:6 r:4 | r:2 G5:2 Bb5:2 D6:2 F6:6 E6:2 |"
        "D6:2 C6:2 Bb5:2 G5:6 r:2 A5:1 B5:1 | C6:6 A5:2 D6:2 F6:6 | A6:8 G6:1 F6:3 D6:4 |"
        "G6:3 F6:1 E6:2 Bb5:6 D6:4 | C#6:3 E6:3 G6:2 Bb6:4 A6:4 | F6:2 E6:2 D6:2 A5:7 C6:3 |"
        "D6:4 Ab6:2 F6:2 D6:5 Bb5:3 | D6:6 E6:2 D6:2 A5:6 | C#6:2 D6:2 E6:2 G6:2 F6:2 E6:2 C#6:4";
    const char* headOrnaments = "gG#6@6 gE6@74 J36@112:3 gF6@166";
    const char* lastHeadOrnaments = "gG#6@6 J36@112:3";
    const char* bridgeLine =
        "A6:6 F6:2 D6:5 C6:3 | E6:6 C6:2 A5:5 G5:3 | r:2 Bb5:2 D6:2 F6:2 A6:4 G6:4 |"
        "E6:2 D6:2 Bb5:2 G5:2 ~D6:8 | C7:6 A6:2 E6:2 F6:6 | Ab6:4 F6:4 D6:2 C6:6 |"
        "Bb6:4 G6:2 E6:2 D6:2 Bb5:2 G5:4 | A5:2 C#6:2 E6:2 G6:2 Bb6:6 r:2";
    const char* vibesSolo =
        "A6:2 F6:2 E6:2 D6:2 C6:2 A5:2 D6:4 | r:4 E6:1 F6:1 E6:2 D6:4 A6:4 | Bb6:2 A6:2 G6:2 F6:2 D6:2 Bb5:2 G5:4 |"
        "r:2 E6:2 G6:2 Bb6:2 D7:6 C7:2 | A6:3 G6:1 F6:2 E6:2 D6:4 C6:4 | D6:2 F6:2 A6:2 C7:2 Bb6:4 A6:4 |"
        "G6:2 Bb6:2 D7:2 E7:2 D7:2 Bb6:2 G6:4 | F6:2 E6:2 C#6:2 Bb5:2 A5:4 r:4 | r:2 F6:2 A6:2 C7:2 E7:6 D7:2 |"
        "Ab6:2 F6:2 D6:2 Bb5:2 Ab6:4 G6:4 | D6:2 E6:2 G6:2 A6:2 D7:4 B6:4 | C#7:2 Bb6:2 A6:2 G6:2 E6:2 C#6:2 A5:4";
    const char* leadSolo =
        "r:2 F6:2 ~A6:4 G6:2 F6:2 D6:4 | E6:2 G6:2 C7:6 B6:2 A6:4 | Bb6:4 A6:2 G6:2 F6:5 D6:3 |"
        "E6:2 G6:2 Bb6:2 D7:2 ~C7:8 | A6:6 G6:2 A6:1 G6:1 F6:2 E6:4 | Ab6:6 G6:2 F6:2 D6:6 |"
        "E6:2 G6:2 Bb6:2 D7:2 C7:2 Bb6:2 G6:4 | E6:3 C#6:3 A5:10";
    const char* leadSoloOrnaments = "gE7@54 J37@64:4";

    auto crash = [&](int b) { s.drums(chRide, at(b), 1, "C", kit); };
    // The trio: comping on one and the swung "and" of two, a walking bass with a ghosted skip,
    // the ride's "ding, ding-a", the hat on two and four, brush ghosts on the swung eighths.
    auto trio = [&](int b, int bars, const score::Progression& p, bool kick) {
        s.chords(comp, at(b), bars * bar, p, keysVoice, 57, "x.....x.......x.x.....x...x.....");
        s.bass(chBass, at(b), bars * bar, p, "R...3...5...L.o.R...5...O...L...", bassVoice, 34);
        s.drums(chRide, at(b), bars * bar, "r...r.r.r...r.r.", kit);
        s.drums(chHats, at(b), bars * bar, "....h.......h...", kit);
        s.drums(chSnare, at(b), bars * bar, "..g.......g...g...g...g.....s.g.", kit);
        if (kick) s.drums(chKick, at(b), bars * bar, "k.........k.....", kit);
    };
    auto tune = [&](int ch, int b, const char* line, const char* ornaments, const score::Voice& voice) {
        s.melody(ch, at(b), line, voice);
        phrasing::ornaments(s, ch, at(b), ornaments, voice);
    };

    // Intro: four bars of the vamp, the ride alone at first.
    s.drums(chRide, at(0), 4 * bar, "r...r.r.r...r.r.", kit);
    s.bass(chBass, at(1), 3 * bar, vamp, "R...3...5...L.o.", bassVoice, 34);
    s.chords(comp, at(2), 2 * bar, vamp, keysVoice, 57, "x.....x.........");
    s.drums(chSnare, at(3), bar, "..g...g...g.s.s.", kit);

    // Head and bridge.
    trio(4, 12, head, true);
    crash(4);
    tune(chLead, 4, headLine, headOrnaments, leadVoice);
    s.arpeggio(chVibes, at(4), 12 * bar, head, "........2.....3.", {vibes, 30}, 62);
    trio(16, 8, bridge, true);
    crash(16);
    s.chords(organs, at(16), 8 * bar, bridge, organVoice, 62);
    tune(chLead, 16, bridgeLine, "gB6@64", leadVoice);
    s.arpeggio(chVibes, at(16), 8 * bar, bridge, "..2.....", {vibes, 28}, 66);

    // The vibes' chorus over the head's changes, the lead answering two notes at a time.
    s.release(chLead, at(24));
    trio(24, 12, head, true);
    crash(24);
    s.melody(chVibes, at(24), vibesSolo, vibesVoice);
    for (int b : {25, 29, 33}) s.melody(chLead, at(b) + 8, "A5:2 ~D6:5 r:1", {lead, 34, 0, 6, 8, 0x33, 2});
    // The lead's chorus over the bridge, organ under it.
    trio(36, 8, bridge, true);
    crash(36);
    s.chords(organs, at(36), 8 * bar, bridge, organVoice, 62);
    tune(chLead, 36, leadSolo, leadSoloOrnaments, leadVoice);
    s.arpeggio(chVibes, at(36), 8 * bar, bridge, "0.......2.......", {vibes, 28}, 62);

    // Six bars of bass and brushes, the vibes ringing a chord now and then.
    for (int ch : {chLead, chOrgan1, chOrgan2}) s.release(ch, at(44));
    s.bass(chBass, at(44), 6 * bar, vamp, "R...3...5...L.o.", {bass, 44}, 34);
    s.drums(chSnare, at(44), 6 * bar, "..g.......g...g.", kit);
    s.drums(chHats, at(44), 6 * bar, "....h.......h...", kit);
    s.arpeggio(chVibes, at(44), 6 * bar, vamp, "0...............2.......1.......", {vibes, 30}, 62);
    s.chords(comp, at(48), 2 * bar, vamp, {keys, 24}, 57, "x...............");
    s.drums(chRide, at(49), bar, "........r.r.r.rr", kit);
    s.drums(chSnare, at(49) + 12, 4, "s.S.", kit);
    s.command(chSnare, at(49) + 14, 'Q', 0x34);
    // The vibes' motor turns on while they ring alone.
    phrasing::hold(s, chVibes, at(44), 6 * bar, 'R', 0x64);

    // The last head, vibes doubling the lead an octave up, and a three-bar tag.
    trio(50, 12, head, true);
    crash(50);
    s.chords(organs, at(50), 12 * bar, head, organVoice, 62);
    tune(chLead, 50, headLine, lastHeadOrnaments, leadVoice);
    s.melody(chVibes, at(50), headLine, {vibes, 30, 12});
    trio(62, 2, score::Progression("Bb7 A7", bar), true);
    crash(62);
    s.melody(chLead, at(62), "D6:3 F6:3 Ab6:3 F6:7 | E6:4 C#6:4 G6:2 E6:2 C#6:2 A5:2", leadVoice);
    s.melody(chVibes, at(62), "Ab6:8 D7:8 | G6:8 C#7:8", vibesVoice);
    s.chords(comp, at(64), 1, score::Progression("Dm6", bar), keysVoice, 57, "x");
    s.chords(organs, at(64), 1, score::Progression("Dm6", bar), organVoice, 62);
    s.bass(chBass, at(64), 1, head, "R", bassVoice, 34);
    s.drums(chKick, at(64), 1, "k", kit);
    s.drums(chRide, at(64), 1, "C", kit);
    s.melody(chLead, at(64), "D6:16", leadVoice);
    s.melody(chVibes, at(64), "F6:2 A6:2 B6:2 D7:10", vibesVoice);
    for (int r = 0; r < 12; ++r)
        for (int ch : organs) s.command(ch, at(64) + r, 'D', 0xF1);
    for (int ch : {chOrgan1, chOrgan2, chBass, chLead, chKeys1, chKeys2, chKeys3, chVibes}) s.release(ch, at(64) + 14);
    s.shuffle(0, at(64), {8, 8, 4, 4});
    return s.finish(at(65) + 8, 48);
}

}  // namespace album
