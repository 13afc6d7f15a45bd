// Lanterns Adrift: A flat major with a Lydian lift, a waltz at 90 BPM. A reed-like lead whose
// filter swells open inside each note, left of centre and echoed a dotted quarter later right
// of it; a kalimba turning over the chords, a harmonium on the second and third beats, frame
// drums and a shaker instead of a kit. The song opens on a bass walking down to the dominant;
// the verses run twelve bars over a B flat major chord on an A flat pedal and a borrowed minor iv;
// the ten-bar refrain starts on the fourth degree, its hook a two-and-four hemiola against the
// waltz; a six-bar passage drifts through E major before the last refrains.
#include "album.h"
#include "phrasing.h"

namespace album {

score::Composition lanternsAdrift() {
    score::Song s("Lanterns Adrift",
                  "Paper lanterns let go on a river at dusk, turning slowly\n"
                  "in three-four time until the current takes them.\n"
                  "Key: A flat major (lydian), 90 BPM, in three.",
                  90, 3);

    const int lead = addVoice(s, "Reed lead", synth::tone("reed", {synth::Wave::Hollow, 30, 10, 60, 96}),
                              {0.04, 0.4, 0.78, 0.25}, 30, false,
                              Colour{.cutoff = 118, .resonance = 18, .sweepFrom = -22, .sweepTo = 28, .sweepSeconds = 0.42,
                                     .vibratoDepth = 4, .vibratoSpeed = 18, .vibratoRate = 70});
    const int kalimba = addVoice(s, "Kalimba", synth::fm("kalimba", {1, 3, 1, 0.4, 2.8, 0.02, 55, 90}),
                                 {0.002, 0.5, 0.0, 0.3}, 30, true,
                                 Colour{.cutoff = 96, .resonance = 20, .sweepFrom = 26, .sweepTo = -10, .sweepSeconds = 0.2});
    const int bass = addVoice(s, "Soft bass", synth::tone("bass", {synth::Wave::Saw, 20, 4, 28, 64}),
                              {0.008, 0.7, 0.55, 0.15}, 50, false,
                              Colour{.cutoff = 62, .resonance = 16, .sweepFrom = 16, .sweepTo = -6, .sweepSeconds = 0.35});
    // A wide, slow pad of five detuned voices, voiced low and left open.
    const int pad = addVoice(s, "Mist pad", synth::pad("pad", {synth::Wave::Saw, 30, 5, 48, 0}),
                             {0.9, 0.8, 0.8, 1.3}, 48, true, Colour{.cutoff = 90, .sway = 20, .swaySeconds = 9});
    // A harmonium answering the bass on the second and third beats: the waltz's "pah-pah".
    const int harmonium = addVoice(s, "Harmonium", synth::pad("harmonium", {synth::Wave::Organ, 12, 3, 64, 0}),
                                   {0.02, 0.35, 0.45, 0.35}, 44, true,
                                   Colour{.cutoff = 96, .resonance = 10, .sweepFrom = 12, .sweepTo = -6, .sweepSeconds = 0.3});
    const int glock = addVoice(s, "Glock", synth::fm("glock", {2, 7, 1, 0.7, 2.0, 0.03, 72, 102}),
                               {0.002, 0.9, 0.0, 0.4}, 24, true);
    KitSounds sounds;
    sounds.kick = {100, 60, 0.06, 0.22, 0.5, 0.05, 1.1};
    sounds.snare = {380, 620, 0.012, 0.03, 0.5, 1800, 9000, 0.12};   // a rim tap
    sounds.metal = {2500, 16000, 0.15, 4096, 91};                    // a shaker's grains
    sounds.tom = {105, 1.25, 0.2, 0.5};                             // frame drums
    sounds.level = 50;
    sounds.cymbalLevel = 30;
    const score::Kit kit = addKit(s, sounds);

    // A stage: the lead left of centre, its echo right of it; the kalimba, the glock and the
    // harmonium on the right, opposite the lead; the pads spread across; the shaker left, the
    // frame drums and the rim right.
    const int chLead = s.channel(18), chEcho = s.channel(42), chKalimba = s.channel(50);
    const int chGlock = s.channel(54), chBass = s.channel(30), chPad1 = s.channel(8);
    const int chPad2 = s.channel(28), chPad3 = s.channel(48), chFrame = s.channel(52);
    const int chRim = s.channel(46), chShaker = s.channel(28), chKick = s.channel(14);
    const std::vector<int> pads = {chPad1, chPad2, chPad3};
    const std::vector<int> comp = {s.channel(42), s.channel(48), s.channel(54)};

    const score::Voice leadVoice{lead, 52, 0, 5, 7, 0x33, 2};
    const score::Voice kalimbaVoice{kalimba, 38};
    const score::Voice bassVoice{bass, 50};
    const score::Voice padVoice{pad, 44};
    const score::Voice compVoice{harmonium, 34};
    const score::Voice glockVoice{glock, 34};

    const int bar = s.rowsPerBar();   // 12 rows
    auto at = [&](int b) { return s.bar(b); };

    // In three a bar split in three changes on a beat ("X,X,Y": on the third), in two on the
    // "and" of the second beat. The song opens on a bass walking down from the second degree.
    const score::Progression opening("Bbm7 Bbm7/Ab Dbmaj7/F Eb7sus4,Eb7", bar);
    const score::Progression shimmer("Ab,Ab/C Bb/Ab Dbmaj7/Ab,Dbmaj7 Bb/D,Eb", bar);
    const score::Progression verse("Ab Bb/Ab,Bb/Ab,Cm/G Fm7,Fm7,Fm7/Eb Db,Db,Bbm7 Ab/C Dbmaj7 Bbm7,Bbm7,Bbm7/Ab "
                                   "Eb7sus4,Eb7sus4,Eb7 Cm7,Cm7,Cm7/Bb Fm7,Fm7,Fm7/Eb Dbm6 Eb,Eb,Dbmaj7", bar);
    const score::Progression refrain("Dbmaj7 Eb/Db Ab/C Fm,Fm,Fm/Eb Gbmaj7 Fm7,Fm7/Eb Bbm7,Bbm7/Ab Db/Eb,Db/Eb,Eb7 Ab Ab,Fm7", bar);
    const score::Progression drift("Fm,Fm,Fm/Eb Ab/Eb,Ab/Eb,Eb Db E Dbm6 Eb7sus4,Eb7sus4,Eb7", bar);
    const score::Progression home("Ab Bb/Ab,Bb/Ab,Cm/G Dbm6/Fb,Dbm6/Fb,Eb7 Ab Ab Ab", bar);

    const char* verseLine =
        "r:2 Eb6:1 F6:1 Ab6:6 G6:2 | F6:3 D6:3 Eb6:6 | r:2 C6:1 Db6:1 Eb6:6 Eb6:2 | Ab5:8 r:2 F5:2 |"
        "Eb6:6 F6:2 Eb6:2 C6:2 | F6:6 F6:3 Ab6:3 | Db7:4 C7:2 Bb6:2 Ab6:2 F6:2 | Ab6:8 G6:4 |"
        "r:2 G5:1 Ab5:1 Bb5:4 Eb6:4 | Ab6:6 G6:2 F6:2 Eb6:2 | Fb6:4 Eb6:2 Db6:2 Bb5:4 | G5:6 G5:3 Bb5:3";
    const char* verseOrnaments = "J37@66:3 gF6@104 gBb6@108 gAb5@141";
    const char* verseOrnaments2 = "J37@66:3 J57@84:4";
    const char* refrainLine =
        "C7:2 Bb6:4 Ab6:2 Ab6:4 | Bb6:2 Ab6:4 G6:2 G6:4 | Eb6:2 F6:4 G6:2 ~C7:4 | Ab6:9 G6:1 F6:1 G6:1 |"
        "Bb6:2 Bb6:4 Gb6:2 F6:4 | Ab6:6 G6:3 F6:3 | Db6:2 Eb6:2 F6:2 Db7:6 | C7:4 Bb6:1 Ab6:3 F6:4 |"
        "Ab6:12 | r:6 Eb6:2 F6:2 G6:2";
    const char* refrainOrnaments = "gD6@24 gDb7@84 J47@96:4";
    const char* refrainOrnaments2 = "J58@0:2 J47@96:4";
    const char* lastRefrain =
        "C7:2 Bb6:4 Ab6:2 Ab6:4 | Bb6:2 Ab6:4 G6:2 G6:4 | Eb6:2 F6:4 G6:2 ~Eb7:4 | C7:6 C7:3 Ab6:3 |"
        "Gb6:2 Bb6:4 Db7:2 Db7:4 | Eb7:6 Db7:3 C7:3 | Db7:2 C7:1 Db7:1 C7:2 Bb6:2 Ab6:2 F6:2 | Eb6:6 Ab6:3 Bb6:3 |"
        "C7:12 | r:12";

    const std::string waltz = "0.2.1.3.2.1.";
    auto crash = [&](int b) { s.drums(chRim, at(b), 1, "C", kit); };
    auto river = [&](int b, int bars, const score::Progression& p, bool full) {
        s.arpeggio(chKalimba, at(b), bars * bar, p, waltz, kalimbaVoice, 60);
        s.bass(chBass, at(b), bars * bar, p, full ? "R.......5...R...O...5..." : "R...........", bassVoice, 32);
        s.drums(chFrame, at(b), bars * bar, full ? "f...t...t...f...t..tt..." : "f...........", kit);
        s.drums(chShaker, at(b), bars * bar, full ? "h.h.H.h.H.h." : "....h...h...", kit);
        s.chords(comp, at(b), bars * bar, p, compVoice, 55, full ? "....x...x..." : "........x...");
        if (full) {
            s.drums(chRim, at(b), bars * bar, "........s.......s...s...", kit);
            s.drums(chKick, at(b), bars * bar, "k.....................k.", kit);
        }
    };
    auto tune = [&](int b, int bars, const char* line, const char* ornaments, const score::Voice& voice) {
        s.melody(chLead, at(b), line, voice);
        phrasing::ornaments(s, chLead, at(b), ornaments, voice);
        s.echo(chLead, chEcho, at(b), bars * bar - 6, 6, 0.45);
    };

    // Intro: the kalimba over a bass walking down to the dominant, the pad coming in.
    s.arpeggio(chKalimba, at(0), 4 * bar, opening, waltz, kalimbaVoice, 60);
    s.bass(chBass, at(0), 4 * bar, opening, "R...........", {bass, 36}, 32);
    s.chords(pads, at(2), 2 * bar, score::Progression("Dbmaj7/F Eb7sus4,Eb7", bar), padVoice, 53);
    s.drums(chShaker, at(2), 2 * bar, "....h...h...", kit);
    s.melody(chGlock, at(3), "C7:4 Db7:4 Eb7:4", glockVoice);

    // First verse, light; the refrain with the pad and the drums.
    river(4, 12, verse, false);
    s.chords(pads, at(4), 12 * bar, verse, {pad, 26}, 53);
    tune(4, 12, verseLine, verseOrnaments, leadVoice);
    s.dynamics(comp, at(4), 12 * bar, 0.6, 0.8);
    s.dynamics(chKalimba, at(0), 16 * bar, 0.6, 0.8);
    crash(16);
    river(16, 10, refrain, true);
    s.chords(pads, at(16), 10 * bar, refrain, padVoice, 53);
    tune(16, 10, refrainLine, refrainOrnaments, leadVoice);
    s.drums(chFrame, at(25), bar, "t.t.m.m.f.ff", kit);
    s.command(chFrame, at(25) + 11, 'Q', 0x42);

    // The glock takes four bars; the second verse with the glock answering.
    s.release(chLead, at(26));
    river(26, 4, shimmer, false);
    s.chords(pads, at(26), 4 * bar, shimmer, padVoice, 53);
    s.melody(chGlock, at(26), "Eb7:3 D7:3 Bb6:6 | C7:2 Eb7:4 Ab7:6 | G7:3 F7:3 D7:6 | Bb6:6 F6:3 G6:3", glockVoice);
    s.release(chGlock, at(30));
    crash(30);
    river(30, 12, verse, true);
    s.chords(pads, at(30), 12 * bar, verse, {pad, 36}, 53);
    tune(30, 12, verseLine, verseOrnaments2, leadVoice);
    s.arpeggio(chGlock, at(30), 12 * bar, verse, "......2.....", {glock, 26}, 75);
    crash(42);
    river(42, 10, refrain, true);
    s.chords(pads, at(42), 10 * bar, refrain, padVoice, 53);
    tune(42, 10, refrainLine, refrainOrnaments2, leadVoice);
    s.release(chGlock, at(42));

    // Adrift: six bars without drums, through E major; the lead soft, the kalimba slowing.
    s.release(chLead, at(52));
    s.chords(pads, at(52), 6 * bar, drift, {pad, 18}, 53);
    s.arpeggio(chKalimba, at(52), 6 * bar, drift, "0.....2.....", {kalimba, 24}, 60);
    s.bass(chBass, at(52), 6 * bar, drift, "R...........", {bass, 30}, 32);
    s.melody(chLead, at(52), "C6:12 | Ab5:8 G5:4 | F5:12 | G#5:8 B5:4 | Ab5:6 Fb5:6 | Bb5:6 Db6:3 Eb6:3",
             {lead, 26, 0, 5, 7, 0x33, 2});
    s.drums(chFrame, at(57), bar, "......t.m.ff", kit);
    s.dynamics(chFrame, at(57), bar, 0.4, 1.0);

    // Two last refrains, the second one higher with the glock doubling it.
    crash(58);
    river(58, 10, refrain, true);
    s.chords(pads, at(58), 10 * bar, refrain, padVoice, 53);
    tune(58, 10, refrainLine, refrainOrnaments2, leadVoice);
    crash(68);
    river(68, 10, refrain, true);
    s.chords(pads, at(68), 10 * bar, refrain, padVoice, 53);
    tune(68, 10, lastRefrain, "gF#6@30 J37@48:2 gC7@66 J38@96:4", leadVoice);
    s.melody(chGlock, at(68), lastRefrain, {glock, 24, -12});

    // Home: the shimmer once more, and the lantern out of sight.
    river(78, 4, home, false);
    s.chords(pads, at(78), 5 * bar, home, padVoice, 53);
    s.melody(chLead, at(78), "r:2 Eb6:1 F6:1 Ab6:6 G6:2 | F6:3 D6:3 Eb6:6 | Fb6:6 Eb6:6 | Eb6:12", leadVoice);
    s.echo(chLead, chEcho, at(78), 4 * bar, 6, 0.45);
    s.melody(chGlock, at(82), "Eb7:2 C7:2 Ab6:8", glockVoice);
    for (int r = 0; r < 12; ++r)
        for (int ch : pads) s.command(ch, at(82) + r, 'D', 0xF1);
    for (int ch : {chPad1, chPad2, chPad3, chBass, chLead, chEcho, chKalimba, chGlock}) s.release(ch, at(83));
    for (int ch : comp) s.release(ch, at(83));
    return s.finish(at(84), 48);
}

}  // namespace album
