// Copper Skies: E flat, 98 BPM, a shuffle. Every beat's first eighth runs two rows of eight
// ticks and its second two rows of four, so the eighths swing two to one in every part: hats,
// walking bass, organ, keys and guitar all lean the same way. Twelve-bar choruses whose chords
// move on beat 3 as often as on beat 1 (a ii-V into the IV, a passing diminished chord, a
// turnaround in every last bar), a six-bar bridge that borrows the flat seventh, and a horn-like
// lead in the middle of the stage whose filter blooms on each attack, its echo to the right.
// The band stands around it: organ spread across the back, electric piano left, rhythm guitar
// right, bass a little left, ride left and hats right.
// Form: intro 4 (the turnaround), blues 12, blues 12, bridge 6, break 4, blues 12 (the lead's
// solo), bridge 6, blues 12, tag 4 with a last chord left to ring.
#include "album.h"

namespace album {

score::Composition copperSkies() {
    score::Song s("Copper Skies",
                  "Late sun on copper roofs: a shuffle that takes its time,\n"
                  "a horn of a lead that leans on every blue note, and a band\n"
                  "that answers from across the street.\n"
                  "Key: E flat major, 98 BPM.",
                  98);

    // The filter opens with the attack and settles half-way back: a horn's bloom.
    const int lead = addVoice(s, "Horn lead", synth::tone("lead", {synth::Wave::Saw, 36, 9, 60, 96}),
                              {0.012, 0.35, 0.72, 0.2}, 64, false,
                              Colour{.cutoff = 110, .resonance = 24, .vibratoDepth = 6, .vibratoSpeed = 18, .vibratoRate = 80,
                                     .contour = {{0, 10}, {0.03, 26}, {0.4, -22}, {1.2, -26}}});
    const int echo = addCopy(s, lead, "Horn echo", {0.012, 0.35, 0.6, 0.6}, true, Colour{.cutoff = 66, .resonance = 10});
    const int keys = addVoice(s, "Copper keys", synth::fm("keys", {1, 1, 1, 1.1, 3.0, 0.05, 48, 88}),
                              {0.002, 0.7, 0.35, 0.6}, 36, true, Colour{.cutoff = 100});
    const int guitar = addVoice(s, "Rhythm guitar", synth::tone("guitar", {synth::Wave::Saw, 30, 7, 55, 84}),
                                {0.002, 0.16, 0.2, 0.12}, 30, false,
                                Colour{.cutoff = 92, .resonance = 20, .sweepFrom = 14, .sweepTo = -12, .sweepSeconds = 0.2});
    const int bass = addVoice(s, "Round bass", synth::tone("bass", {synth::Wave::Hollow, 24, 7, 28, 60}),
                              {0.003, 0.2, 0.55, 0.08}, 36, false,
                              Colour{.cutoff = 58, .resonance = 36, .sweepFrom = 26, .sweepTo = -10, .sweepSeconds = 0.18});
    const int pad = addVoice(s, "Dusk organ", synth::pad("organ", {synth::Wave::Organ, 12, 3, 72, 0}),
                             {0.15, 0.5, 0.8, 1.4}, 56, true,
                             Colour{.cutoff = 104, .sway = 10, .swaySeconds = 6.1, .vibratoDepth = 8, .vibratoSpeed = 36, .vibratoRate = 30});
    KitSounds sounds;
    sounds.kick = {140, 50, 0.04, 0.16, 0.4, 0.2, 1.3};
    sounds.snare = {170, 300, 0.05, 0.14, 0.7, 700, 7000, 0.3};
    sounds.clap = true;
    sounds.clapSpec = {1100, 0.08, 0.26};
    sounds.metal = {3000, 14000, 0.6, 4096, 5};
    sounds.level = 58;
    sounds.cymbalLevel = 36;
    score::Kit kit = addKit(s, sounds);
    // A shaker of its own: a short burst of high noise with no tone and no loop, played on every
    // swung eighth so the top of the band is never empty.
    score::InstrumentSpec shaker;
    shaker.name = "Shaker";
    shaker.sound = synth::single(synth::snare("shaker", {200, 300, 0.0005, 0.15, 0.6, 1600, 7000, 0.3, 16000}));
    shaker.sampleVolume = 34;
    const int shakerIns = s.instrument(std::move(shaker));
    kit['S'].volume = 40;
    kit['x'] = {shakerIns, 60, 30};
    kit['X'] = {shakerIns, 60, 44};

    // A stage seen from the front: the lead in the middle with its echo right of it, the organ
    // across the back, the electric piano left and the guitar right, the bass just left of the
    // kick, the snare just right; ride left, hats right.
    const int chLead = s.channel(32), chEcho = s.channel(44);
    const int chKeys1 = s.channel(10), chKeys2 = s.channel(14), chKeys3 = s.channel(18);
    const int chPad1 = s.channel(10), chPad2 = s.channel(24), chPad3 = s.channel(40), chPad4 = s.channel(54);
    const int chGtr1 = s.channel(50), chGtr2 = s.channel(54);
    const int chBass = s.channel(24), chKick = s.channel(38), chSnare = s.channel(28);
    const int chHats = s.channel(46), chRide = s.channel(20), chPerc = s.channel(30), chAnswer = s.channel(20);
    const int chShaker = s.channel(18);
    const std::vector<int> keysCh = {chKeys1, chKeys2, chKeys3};
    const std::vector<int> pads = {chPad1, chPad2, chPad3, chPad4};
    const std::vector<int> gtr = {chGtr1, chGtr2};

    const score::Voice leadVoice{lead, 64, 0, 6, 8, 0x33, 2};
    const score::Voice keysVoice{keys, 44};
    const score::Voice gtrVoice{guitar, 40};
    const score::Voice bassVoice{bass, 52};
    const score::Voice padVoice{pad, 36};

    const int bar = s.rowsPerBar();
    auto at = [&](int b) { return s.bar(b); };
    // The blues moves on beat 3 in half its bars: a ii-V into the IV, the diminished chord
    // between IV and I, the tonic over its fifth, and a turnaround to close.
    const score::Progression blues("Eb9 Ab9 Eb9 Bbm7,Eb7 Ab9 Ab9,Adim Eb/Bb Eb/G,C7 Fm7 Bb7sus4,Bb7 Eb9,C7 Fm7,Bb7", bar);
    const score::Progression bridge("Abmaj7 Gm7,C7 Fm7,Fm7/Eb Dbmaj7,C7 Fm7 Bb7sus4,Bb7", bar);
    // The turnaround opens the song, the break and the tag.
    const score::Progression turnaround("Ab9,Adim Eb/Bb,C7 Fm7,Bb7 Eb9,Bb7sus4", bar);
    // The break's turnaround steps up from the bridge's B flat onto the IV's third.
    const score::Progression breakTurn("Ab9/C,Adim Eb/Bb,C7 Fm7,Bb7 Eb9,Bb7sus4", bar);

    // A call in two bars, the same call again, and its answer: a repeated-note hook that climbs by step.
    const char* chorusA =
        "r:2 Bb5:2 Bb5:2 C6:2 Db6'D6:6 Eb6:2 | F6:2 Eb6:2 C6:4 Bb5:4 r:4 |"
        "r:2 Bb5:2 Bb5:2 C6:2 Eb6:2 Eb6:2 G6:4 | /F6:4 Eb6:2 Db6:2 Bb5:6 r:2 |"
        "r:2 C6:2 C6:2 Eb6:2 F6:6 Ab6:2 | Gb6:2 F6:2 Eb6:2 Eb6:2 C6:4 r:4 |"
        "r:2 G6:2 G6:2 F6:2 Eb6:4 D6:2 Eb6:2 | E6:6t1 F6:2 G6:4 r:4 |"
        "Ab6:4 Ab6:2 G6:2 F6:6 C6:2 | Eb6:2 Eb6:2 D6:4 Bb5:4 r:4 |"
        "r:2 Bb5:2 C6:2 D6:2 Eb6:4 E6:4 | F6:4 Ab6:2 G6:2 F6:2 Eb6:2 D6:4";
    const char* chorusB =
        "Eb6:2 Eb6:2 Eb6:2 F6:2 G6:6 F6:2 | Eb6:4w C6:4 r:8 |"
        "Eb6:2 Eb6:2 Eb6:2 F6:2 G6:4 Bb6:4 | Ab6:2 G6:2 F6:2 F6:2 Eb6:4 r:4 |"
        "Ab6:2 Ab6:2 Ab6:2 Bb6:2 C7:6 Bb6:2 | Ab6:4 Gb6:4 Eb6:4 r:4 |"
        "r:2 Eb6:2 F6:2 G6:2 Bb6:4 G6:4 | \\G6:6 E6:2 C6:4 r:4 |"
        "r:2 F6:2 F6:2 G6:2 Ab6:6 G6:2 | F6:2 Eb6:2 D6:4 F6:4 D6:4 |"
        "Eb6:6w D6:2 C6:4 E6:4 | F6:4 D6:4 Bb5:4 Bb5:4";
    const char* solo =
        "Bb5:2 C6:2 Eb6:2 F6:2 Gb6'G6:4 G6:2 F6:2 | Eb6:2 C6:2 Eb6:2 F6:2 Ab6:6 G6:2 |"
        "G6:2 G6:2 Bb6:2 G6:2 F6:2 Eb6:2 C6:4 | Db6:2 Db6:2 C6:2 Bb5:2 G5:4q03 Bb5:4 |"
        "C6:2 Eb6:2 F6:2 Ab6:2 C7:6 Bb6:2 | Ab6:2 Gb6:2 F6:2 Eb6:2 C6:2 A5:2 C6:4 |"
        "Bb5:1 C6:1 D6:2 Eb6:2 F6:2 G6:4 G6:4 | Bb6:6t C7:2 Bb6:2 G6:2 E6:4 |"
        "F6:2 G6:2 Ab6:2 Bb6:2 C7:4 Ab6:4 | Bb6:2 Ab6:2 F6:2 D6:2 F6:4 Ab6:4j37 |"
        "G6:4 G6:2 F6:2 Eb6:2 C6:2 E6:4 | F6:2 Eb6:2 D6:2 Bb5:2 D6:4 F6:4";
    const char* bridgeTune =
        "Eb6:6 C6:2 Eb6:4 G6:4 | G6:4 F6:2 E6:2 G6:8 | Ab6:4 Ab6:2 G6:2 F6:4 Eb6:4 |"
        "F6:4 Ab6:4 G6:4 E6:4 | F6:6 G6:2 Ab6:4 C7:4 | Bb6:8 ~Ab6:4 r:4";
    // The keys answer the lead in the gaps it leaves at the ends of its calls.
    const char* answers = "r:16 | r:8 Ab5:2 Bb5:2 C6:2 C6:2 | r:16 | r:10 Db6:2 C6:2 Bb5:2 r:2";

    constexpr int bassRoot = 34;
    auto crash = [&](int b) { s.drums(chPerc, at(b), 1, "C", kit); };
    // The band under every chorus: organ held across the back, the piano comping on the beat and
    // its anticipation, the guitar chopping the swung "ands", a walking shuffle bass.
    auto band = [&](int b, int bars, const score::Progression& p, double level) {
        s.chords(pads, at(b), bars * bar, p, padVoice, 55);
        s.chords(keysCh, at(b), bars * bar, p, keysVoice, 58, "x.....x...x...x.");
        s.chords(gtr, at(b), bars * bar, p, gtrVoice, 64, "..x...x...x...x.");
        s.bass(chBass, at(b), bars * bar, p, "R...3...5...O.L.R...5...3...5.L.", bassVoice, bassRoot);
        s.dynamics({chPad1, chPad2, chPad3, chPad4, chKeys1, chKeys2, chKeys3, chGtr1, chGtr2, chBass}, at(b), bars * bar,
                   level, level);
    };
    auto groove = [&](int b, int bars, bool ride) {
        s.drums(chShaker, at(b), bars * bar, "X.x.X.x.X.x.X.xx", kit);
        s.drums(chKick, at(b), bars * bar, "k.......k.k.....", kit);
        s.drums(chSnare, at(b), bars * bar, "....S.....g.S.g.", kit);
        if (ride)
            s.drums(chRide, at(b), bars * bar, "r...r.r.r...r.r.", kit);
        else
            s.drums(chHats, at(b), bars * bar, "h.H.h.H.h.H.h.Ho", kit);
    };
    auto turn = [&](int b) {
        s.drums(chKick, at(b), bar, "k.......k.......", kit);
        s.drums(chSnare, at(b), bar, "....S...g.S.S.SS", kit);
        s.drums(chPerc, at(b) + 8, 8, "t.m.f.f.", kit);
    };
    auto bluesAt = [&](int b, const char* tune, bool ride, double level) {
        crash(b);
        band(b, 12, blues, level);
        groove(b, 11, ride);
        turn(b + 11);
        s.melody(chLead, at(b), tune, leadVoice);
        s.echo(chLead, chEcho, at(b), 12 * bar - 4, 4, 0.25, echo);
    };
    auto bridgeAt = [&](int b) {
        crash(b);
        band(b, 6, bridge, 0.9);
        s.drums(chKick, at(b), 6 * bar, "k.......k.k.....", kit);
        s.drums(chSnare, at(b), 6 * bar, "....c.......c..g", kit);
        s.drums(chHats, at(b), 6 * bar, "h.H.h.H.h.H.h.Ho", kit);
        s.drums(chShaker, at(b), 6 * bar, "X.x.X.x.X.x.X.x.", kit);
        s.melody(chLead, at(b), bridgeTune, leadVoice);
        s.echo(chLead, chEcho, at(b), 6 * bar - 4, 4, 0.25, echo);
    };

    // Intro: the turnaround, bass and piano first, the drums falling in on the second bar.
    s.chords(keysCh, at(0), 4 * bar, turnaround, keysVoice, 58, "x.....x...x...x.");
    s.bass(chBass, at(0), 4 * bar, turnaround, "R...3...5...O...R...5...3...L...", bassVoice, bassRoot);
    s.chords(pads, at(2), 2 * bar, turnaround, padVoice, 55);
    s.drums(chHats, at(1), 3 * bar, "h.H.h.H.h.H.h.Ho", kit);
    s.drums(chShaker, at(0), 4 * bar, "x.x.X.x.x.x.X.x.", kit);
    s.drums(chKick, at(2), 2 * bar, "k.......k.k.....", kit);
    s.drums(chSnare, at(3), bar, "....S...g.S.S.SS", kit);
    s.dynamics({chKeys1, chKeys2, chKeys3, chBass}, at(0), 4 * bar, 0.7, 0.9);
    s.dynamics({chPad1, chPad2, chPad3, chPad4}, at(2), 2 * bar, 0.4, 0.8);

    bluesAt(4, chorusA, false, 0.8);
    bluesAt(16, chorusB, false, 0.9);
    s.melody(chAnswer, at(16), answers, keysVoice);
    s.melody(chAnswer, at(20), answers, keysVoice);
    bridgeAt(28);

    // Break: four bars of the turnaround on bass, rim and keys; the lead rests.
    crash(34);
    s.command(chPerc, at(34), 'V', 0x5A);
    s.chords(keysCh, at(34), 4 * bar, breakTurn, {keys, 34}, 58, "x.....x...x.....");
    s.chords(pads, at(34), 4 * bar, breakTurn, {pad, 24}, 55);
    s.bass(chBass, at(34), 4 * bar, breakTurn, "R.......R...3...5.......O...L...", {bass, 44}, bassRoot);
    s.drums(chRide, at(34), 4 * bar, "r.....r...r.....", kit);
    s.drums(chShaker, at(34), 4 * bar, "x.x.x.x.x.x.x.x.", kit);
    s.drums(chSnare, at(37), bar, "g.g.g.g.s.s.S.SS", kit);
    s.command(chPerc, at(38), 'V', 0x80);

    bluesAt(38, solo, true, 1.0);
    bridgeAt(50);
    bluesAt(56, chorusA, false, 1.0);
    s.melody(chAnswer, at(56), answers, keysVoice);

    // Tag: the turnaround once more, then the home chord left to ring under the lead's last note.
    crash(68);
    band(68, 3, turnaround, 1.0);
    s.drums(chKick, at(68), 3 * bar, "k.......k.k.....", kit);
    s.drums(chHats, at(68), 3 * bar, "h.H.h.H.h.H.h.Ho", kit);
    s.drums(chSnare, at(68), 3 * bar, "....S.....g.S.g.", kit);
    s.drums(chShaker, at(68), 3 * bar, "X.x.X.x.X.x.X.x.", kit);
    s.melody(chLead, at(68), "r:2 C6:2 C6:2 Eb6:2 F6:4 Gb6:4 | G6:4 G6:2 F6:2 Eb6:4 Bb5:4 | Eb6:2 Eb6:2 D6:4 Bb5:4 Db6:4", leadVoice);
    const score::Progression home("Eb6", bar);
    s.chords(pads, at(71), 1, home, padVoice, 55);
    s.chords(keysCh, at(71), 1, home, keysVoice, 58);
    s.bass(chBass, at(71), 1, home, "R", bassVoice, bassRoot);
    s.drums(chKick, at(71), 1, "K", kit);
    crash(71);
    s.melody(chLead, at(71), "Db6'D6:4 ~Eb6:12", leadVoice);
    for (int ch : {chGtr1, chGtr2}) s.release(ch, at(71));
    // The organ swells down over two bars; everything else is let go and rings out.
    for (int r = 0; r < 2 * bar; r += 2)
        for (int ch : pads) s.command(ch, at(71) + r, 'D', 0xF1);
    for (int ch : {chKeys1, chKeys2, chKeys3, chBass, chLead, chEcho}) s.release(ch, at(72));
    for (int ch : pads) s.release(ch, at(72) + 8);
    s.shuffle(0, at(72), {8, 8, 4, 4});
    return s.finish(at(73) + 8, 48);
}

}  // namespace album
