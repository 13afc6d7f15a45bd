// Copper Skies: E flat, 98 BPM, a swung blues. Every row pair is shuffled (seven ticks, then
// five), so hats, bass, keys and lead all lean the same way; twelve-bar choruses with a
// secondary dominant, a six-bar bridge that borrows from the minor, and a horn-like lead whose
// filter opens on each attack and settles back, right of centre, answered by the keys on the left.
// Form: intro 4, blues 12, blues 12, bridge 6, break 4, blues 12 (the lead takes a solo),
// bridge 6, blues 12, tag 3.
#include "album.h"

namespace album {

score::Composition copperSkies() {
    score::Song s("Copper Skies",
                  "Late sun on copper roofs: a swung blues that takes its time,\n"
                  "a horn of a lead that leans on every blue note, and keys\n"
                  "that answer from across the street.\n"
                  "Key: E flat major, 98 BPM.",
                  98);

    // The filter opens with the attack and settles half-way back: a horn's bloom.
    const int lead = addVoice(s, "Horn lead", synth::tone("lead", {synth::Wave::Saw, 36, 9, 60, 96}),
                              {0.012, 0.35, 0.72, 0.14}, 64, false,
                              Colour{.cutoff = 84, .resonance = 24, .vibratoDepth = 6, .vibratoSpeed = 18, .vibratoRate = 80,
                                     .contour = {{0, 10}, {0.03, 26}, {0.4, -22}, {1.2, -26}}});
    const int echo = addCopy(s, lead, "Horn echo", {0.012, 0.35, 0.6, 0.2}, false, Colour{.cutoff = 60, .resonance = 10});
    const int keys = addVoice(s, "Copper keys", synth::fm("keys", {1, 1, 1, 0.9, 2.8, 0.04, 48, 88}),
                              {0.002, 0.5, 0.25, 0.15}, 22, false, Colour{.cutoff = 74});
    const int bass = addVoice(s, "Round bass", synth::tone("bass", {synth::Wave::Hollow, 24, 7, 28, 60}),
                              {0.003, 0.2, 0.55, 0.05}, 56, false,
                              Colour{.cutoff = 58, .resonance = 36, .sweepFrom = 26, .sweepTo = -10, .sweepSeconds = 0.18});
    const int pad = addVoice(s, "Dusk organ", synth::pad("organ", {synth::Wave::Organ, 8, 3, 72, 0}),
                             {0.3, 0.5, 0.75, 0.5}, 18, true, Colour{.cutoff = 66, .sway = 20, .swaySeconds = 6.1});
    KitSounds sounds;
    sounds.kick = {140, 50, 0.04, 0.16, 0.4, 0.2, 1.3};
    sounds.snare = {170, 300, 0.05, 0.14, 0.7, 700, 7000, 0.3};
    sounds.clap = true;
    sounds.clapSpec = {1100, 0.08, 0.26};
    sounds.metal = {5000, 14000, 0.6, 4096, 5};
    sounds.level = 58;
    sounds.cymbalLevel = 32;
    const score::Kit kit = addKit(s, sounds);

    // Lead right, the keys' answers left, the organ spread wide; hats right, ride left.
    const int chLead = s.channel(42), chEcho = s.channel(20), chKeys1 = s.channel(10), chKeys2 = s.channel(16);
    const int chKeys3 = s.channel(22), chPad1 = s.channel(0), chPad2 = s.channel(64);
    const int chBass = s.channel(30), chKick = s.channel(32), chSnare = s.channel(28);
    const int chHats = s.channel(46), chRide = s.channel(14), chPerc = s.channel(36);
    const std::vector<int> keysCh = {chKeys1, chKeys2, chKeys3};
    const std::vector<int> pads = {chPad1, chPad2};

    const score::Voice leadVoice{lead, 58, 0, 6, 8, 0x33, 2};
    const score::Voice keysVoice{keys, 40};
    const score::Voice bassVoice{bass, 52};
    const score::Voice padVoice{pad, 28};

    const int bar = s.rowsPerBar();
    auto at = [&](int b) { return s.bar(b); };
    const score::Progression blues("Eb9 Ab9 Eb9 Eb9 Ab9 Ab9 Eb9 C7 Fm7 Bb7 Eb9,Db9 Bb7sus4", bar);
    const score::Progression bridge("Cm7 Abmaj7 Bbm7 Eb7 Abmaj7 Bb7sus4", bar);
    const score::Progression vamp("Eb9 Eb7sus4 Eb9 Db/Eb", bar);
    const score::Progression tag("Ab9 Db9 Eb9", bar);

    const char* chorusA =
        "r:2 Bb5:2 Db6:1 Eb6:3 r:2 Bb5:2 G5:2 Bb5:2 | Gb5'G5:6 F5:2 Eb5:4 r:4 |"
        "r:2 Bb5:2 Db6:1 Eb6:3 r:2 G6:2 F6:2 Eb6:2 | Db6:4 ~C6:2 Bb5:6 r:4 |"
        "r:2 C6:2 Eb6:1 Gb6:3 r:2 F6:2 Eb6:2 C6:2 | Eb6:6w C6:2 Ab5:4 r:4 |"
        "r:2 Bb5:2 G5:1 Bb5:3 Db6:4 C6:2 Bb5:2 | E6:6t1 C6:2 G5:4 Bb5:4 |"
        "Ab5:3 C6:3 Eb6:2 r:2 F6:2 Eb6:2 C6:2 | D6:4 ~F6:4 Ab6:2 G6:2 F6:4 |"
        "G6:3 F6:3 Eb6:2 F6:3 Eb6:3 Db6:2 | Eb6:8j57 r:2 G5:2 Bb5:2 Db6:2";
    const char* chorusB =
        "r:2 Eb6:2 Db6:1 Bb5:3 r:2 G5:2 Bb5:2 Db6:2 | C6:6 Ab5:2 Gb5'G5:4 F5:4 |"
        "r:2 Eb6:2 Db6:1 Bb5:3 r:2 Eb6:2 F6:2 G6:2 | Bb6:4 ~Ab6:2 G6:6 r:4 |"
        "r:2 Ab6:2 Gb6:1 Eb6:3 r:2 C6:2 Eb6:2 F6:2 | Gb6'G6:6 Eb6:2 C6:4 r:4 |"
        "r:2 G6:2 F6:1 Eb6:3 Db6:4 Bb5:2 G5:2 | Bb5:6t C6:2 E6:4 G6:4 |"
        "F6:3 Eb6:3 C6:2 r:2 Ab5:2 C6:2 Eb6:2 | D6:4 F6:2 Ab6:2 ~Bb6:4 Ab6:4 |"
        "G6:3 Bb6:3 G6:2 F6:3 Db6:3 Bb5:2 | Eb6:12 r:4";
    const char* solo =
        "Bb5:1 C6:1 Db6:1 Eb6:1 G6:4q03 r:2 F6:2 Eb6:2 Db6:2 | /Eb6:6 C6:2 Ab5:2 C6:2 Eb6:4 |"
        "G6:2 r:1 G6:1 F6:2 Eb6:2 Db6:2 Bb5:2 G5:4 | Bb5:8t1 r:4 Db6:2 D6:2 |"
        "Eb6:2 Gb6:2 Ab6:2 C7:6 Bb6:1 Ab6:1 Gb6:2 | F6:4 Eb6:2 C6:2 Ab5:8 |"
        "G5:1 Bb5:1 Db6:1 Eb6:1 G6:6 F6:2 Eb6:4 | E6:2 G6:2 Bb6:2 Db7:6 C7:4 |"
        "Ab6:6 G6:1 F6:1 Eb6:4 C6:4 | D6:2 F6:2 Ab6:4j37 G6:4 F6:4 |"
        "Eb6:3 G6:3 Bb6:2 Db7:3 Bb6:3 Ab6:2 | Bb6:8w F6:4 r:4";
    const char* bridgeTune =
        "G6:6 Eb6:2 C6:4 D6:2 Eb6:2 | C6:8 ~G6:4 Eb6:2 C6:2 | Db6:3 F6:3 Ab6:2 r:2 F6:2 Db6:4 |"
        "G6:4 Gb6:2 F6:2 Eb6:2 Db6:2 Bb5:4 | Eb6:6 C6:2 G6:8 | F6:4 Eb6:2 F6:2 r:4 Bb5:1 C6:1 D6:2";
    // The keys answer the lead in the gaps it leaves on the downbeats.
    const char* answers = "Eb6:2 r:14 | r:8 Ab5:2 Bb5:2 C6:2 r:2 | Eb6:2 r:14 | r:6 Db6:2 Bb5:2 G5:2 r:4";

    constexpr int bassRoot = 36;
    auto crash = [&](int b) { s.drums(chPerc, at(b), 1, "C", kit); };
    auto groove = [&](int b, int bars, bool ride) {
        s.drums(chKick, at(b), bars * bar, "k..k....k.k.....", kit);
        s.drums(chSnare, at(b), bars * bar, "....S..g.g..S.g.", kit);
        if (ride)
            s.drums(chRide, at(b), bars * bar, "r..rr..rr..rr.rr", kit);
        else
            s.drums(chHats, at(b), bars * bar, "hhHhhhHhhhHhhhHo", kit);
    };
    auto turn = [&](int b) {
        s.drums(chKick, at(b), bar, "k..k....k.......", kit);
        s.drums(chSnare, at(b), bar, "....S..g..SgS.SS", kit);
        s.drums(chPerc, at(b) + 8, 8, "..t.m.f.", kit);
    };
    const std::vector<int> band = {chPad1, chPad2, chKeys1, chKeys2, chKeys3, chBass, chKick, chSnare, chHats, chRide};
    auto bluesAt = [&](int b, const char* tune, bool ride, double level) {
        crash(b);
        s.chords(pads, at(b), 12 * bar, blues, padVoice, 55);
        s.chords(keysCh, at(b), 12 * bar, blues, keysVoice, 60, "..x-..x-...x-.x-");
        s.bass(chBass, at(b), 12 * bar, blues, "R.rO..R.5.7.R.rL", bassVoice, bassRoot);
        groove(b, 11, ride);
        turn(b + 11);
        s.melody(chLead, at(b), tune, leadVoice);
        s.dynamics(band, at(b), 12 * bar, level, level);
    };
    auto bridgeAt = [&](int b) {
        crash(b);
        s.chords(pads, at(b), 6 * bar, bridge, padVoice, 55);
        s.chords(keysCh, at(b), 6 * bar, bridge, keysVoice, 60, "x-.x-...x-.x-...");
        s.bass(chBass, at(b), 6 * bar, bridge, "R...O.R...5.R.3.", bassVoice, bassRoot);
        s.drums(chKick, at(b), 6 * bar, "k.......k.k.....", kit);
        s.drums(chSnare, at(b), 6 * bar, "....c.......c..g", kit);
        s.drums(chHats, at(b), 6 * bar, "h.H.h.H.h.H.h.Ho", kit);
        s.melody(chLead, at(b), bridgeTune, leadVoice);
        s.echo(chLead, chEcho, at(b), 6 * bar - 3, 3, 0.4, echo);
    };

    // Intro: the groove alone over an Eb pedal, the keys answering themselves.
    s.chords(keysCh, at(0), 4 * bar, vamp, keysVoice, 60, "..x-..x-...x-.x-");
    s.bass(chBass, at(0), 4 * bar, vamp, "R.rO..R.5.7.R.rL", bassVoice, bassRoot);
    s.drums(chHats, at(0), 4 * bar, "hhHhhhHhhhHhhhHo", kit);
    s.drums(chKick, at(2), 2 * bar, "k..k....k.k.....", kit);
    s.drums(chSnare, at(3), bar, "....S..g..SgS.SS", kit);
    s.dynamics(chHats, at(0), 2 * bar, 0.3, 0.6);
    s.dynamics({chKeys1, chKeys2, chKeys3, chBass, chKick, chSnare}, at(0), 4 * bar, 0.6, 0.6);

    bluesAt(4, chorusA, false, 0.6);
    bluesAt(16, chorusB, false, 0.8);
    s.melody(chEcho, at(16), answers, keysVoice);
    bridgeAt(28);

    // Break: four bars of bass, rim and keys; the lead rests.
    crash(34);
    s.command(chPerc, at(34), 'V', 0x5A);
    s.chords(keysCh, at(34), 4 * bar, vamp, {keys, 30}, 60, "x-....x-..x-....");
    s.bass(chBass, at(34), 4 * bar, vamp, "R.......R..r..O.", {bass, 40}, bassRoot);
    s.drums(chRide, at(34), 4 * bar, "r.....r...r.....", kit);
    s.drums(chSnare, at(37), bar, "g.g.g.g.s.s.S.SS", kit);
    s.command(chPerc, at(38), 'V', 0x80);

    bluesAt(38, solo, true, 1.0);
    bridgeAt(50);
    bluesAt(56, chorusA, false, 1.0);
    s.melody(chEcho, at(56), answers, keysVoice);

    // Tag: the last turn around, the lead holding its blue note into the home chord.
    crash(68);
    s.chords(pads, at(68), 3 * bar, tag, padVoice, 55);
    s.chords(keysCh, at(68), 3 * bar, tag, keysVoice, 60, "x-..x-....x-....");
    s.bass(chBass, at(68), 2 * bar, tag, "R.rO..R.5.7.R...", bassVoice, bassRoot);
    s.drums(chKick, at(68), 2 * bar, "k..k....k.k.....", kit);
    s.drums(chHats, at(68), 2 * bar, "hhHhhhHhhhHhhhHo", kit);
    s.dynamics(chHats, at(68), 2 * bar, 1.0, 0.4);
    s.melody(chLead, at(68), "r:2 C6:2 Eb6:1 Gb6:3 r:2 F6:2 Eb6:2 C6:2 | Db6:4 B5:2 Db6:2 Ab5:8 | Gb5'G5:16", leadVoice);
    s.bass(chBass, at(70), bar, tag, "R...............", bassVoice, bassRoot);
    s.drums(chPerc, at(70), 1, "C", kit);
    s.shuffle(0, at(70), {7, 5});
    for (int ch : {chPad1, chPad2, chKeys1, chKeys2, chKeys3, chBass, chLead, chEcho}) s.release(ch, at(71));
    return s.finish(at(72), 48);
}

}  // namespace album
