// First Light: the opener. F major with a raised fourth, 116 BPM; a lead that brightens inside
// every held note like the sky does, over a Lydian pedal that keeps the morning open.
// Form: intro 6, verse 10, chorus 12, interlude 4, verse 10, chorus 12, breakdown 6, rise 2,
// chorus 12, outro 5.
#include "album.h"

namespace album {

score::Composition firstLight() {
    score::Song s("First Light",
                  "The opener: the sky brightening over the water, a lead that\n"
                  "opens up inside every long note, and a chorus that climbs\n"
                  "out of a borrowed chord into the sun.\n"
                  "Key: F major, 116 BPM.",
                  116);

    // The lead's filter opens over a third of a second after each attack: the sunrise in small.
    const int lead = addVoice(s, "Dawn lead", synth::tone("lead", {synth::Wave::Saw, 40, 10, 60, 96}),
                              {0.01, 0.4, 0.75, 0.18}, 64, false,
                              Colour{.cutoff = 116, .resonance = 30, .vibratoDepth = 4, .vibratoSpeed = 20, .vibratoRate = 64,
                                     .contour = {{0, -30}, {0.4, 14}, {1.2, 20}}});
    const int echo = addCopy(s, lead, "Dawn echo", {0.01, 0.4, 0.6, 0.2}, false,
                             Colour{.cutoff = 70, .resonance = 20, .contour = {{0, -24}, {0.5, 8}}});
    const int bass = addVoice(s, "Warm bass", synth::tone("bass", {synth::Wave::Saw, 24, 6, 28, 56}),
                              {0.004, 0.25, 0.7, 0.08}, 54, false,
                              Colour{.cutoff = 56, .resonance = 30, .sweepFrom = 28, .sweepTo = -6, .sweepSeconds = 0.25});
    const int pad = addVoice(s, "Morning pad", synth::pad("pad", {synth::Wave::Saw, 40, 5, 48, 0}),
                             {0.6, 0.8, 0.85, 0.9}, 44, true,
                             Colour{.cutoff = 88, .sway = 18, .swaySeconds = 7.2});
    // Keys comping left of centre under the lead: a tine piano whose hammer fades into the tone.
    const int keys = addVoice(s, "Dawn keys", synth::fm("keys", {1, 1, 1, 1.1, 3.2, 0.08, 48, 88}),
                              {0.003, 0.7, 0.4, 0.6}, 44, true,
                              Colour{.cutoff = 104, .resonance = 10, .sweepFrom = 18, .sweepTo = -4, .sweepSeconds = 0.5});
    const int pluck = addVoice(s, "Harp pluck", synth::tone("pluck", {synth::Wave::Pulse25, 24, 6, 60, 96}),
                               {0.002, 0.22, 0.0, 0.08}, 14, true,
                               Colour{.cutoff = 90, .resonance = 50, .sweepFrom = 28, .sweepTo = -20, .sweepSeconds = 0.15});
    const int bell = addVoice(s, "Celesta", synth::fm("bell", {1, 3, 1, 0.7, 2.2, 0.04, 72, 100}),
                              {0.002, 0.9, 0.0, 0.4}, 20, true, Colour{.cutoff = 96});
    KitSounds sounds;
    sounds.kick = {150, 52, 0.035, 0.15, 0.36, 0.25, 1.4};
    sounds.snare = {200, 340, 0.04, 0.11, 0.8, 2400, 9000, 0.3, 22050};
    sounds.metal.seed = 11;
    sounds.metal.lowHz = 2200;
    sounds.level = 60;
    sounds.cymbalLevel = 34;
    const score::Kit kit = addKit(s, sounds);

    // A stage: the lead right of centre with the celesta beside it, its answers and echo left of
    // centre; the harp and the keys on the left, the pads spread across; the kick left of the
    // snare, so the halves of the picture pulse apart on the beat.
    const int chLead = s.channel(48), chEcho = s.channel(20), chArp = s.channel(10), chBell = s.channel(40);
    const int chPad1 = s.channel(6), chPad2 = s.channel(24), chPad3 = s.channel(44);
    const int chBass = s.channel(30), chKick = s.channel(16), chSnare = s.channel(46);
    const int chHats = s.channel(22), chPerc = s.channel(34);
    const std::vector<int> keysChannels = {s.channel(14), s.channel(20), s.channel(26)};
    const std::vector<int> pads = {chPad1, chPad2, chPad3};

    const score::Voice leadVoice{lead, 60, 0, 6, 8, 0x42, 2};
    const score::Voice answerVoice{echo, 44, 0, 6, 8, 0x42, 2};
    const score::Voice bassVoice{bass, 38};
    const score::Voice padVoice{pad, 56};
    const score::Voice keysVoice{keys, 36};
    const score::Voice pluckVoice{pluck, 26};
    const score::Voice bellVoice{bell, 40};

    const int bar = s.rowsPerBar();
    auto at = [&](int b) { return s.bar(b); };
    const score::Progression dawn("Fmaj7 G/F Fmaj7 G/F Dm7,Dm7/C Bbmaj7,C7sus4", bar);
    // The verse walks its bass down by steps, changing on the third beat as often as on the first;
    // its last bar reaches the chorus's first chord a beat early.
    const score::Progression verse("Fmaj7 G/F,C/E Am7,Am7/G Dm7,Dm7/C Bbmaj7 Gm7,C7sus4 Ab Bb,Gm7 Csus4,C7 C7,C7,C7,Bbmaj9", bar);
    // The chorus climbs from the fourth to the fifth and walks the bass down to F sharp.
    const score::Progression chorus("Bbmaj9 C,C/E Am7,Am7/G D7/F#,D7 Gm7 Bbm6 F/C C7sus4,C7 Dm,Dm/C Eb F/C,F C,Bb/C", bar);
    const score::Progression pedal("Fmaj7 G/F Fmaj7,Am7/E G/F,G", bar);
    const score::Progression still("Dm7,Dm7/C Bbmaj7 Gm7,Gm7/F Ab Bb,Bb/D Csus4", bar);
    const score::Progression rise("Bb,Bb/D C,C7", bar);
    const score::Progression home("Fmaj7 G/F,C/E Dbmaj7 C7sus4,C7 F F", bar);

    const char* verseTune =
        "r:2 C5:2 F5:2 A5:2 A5:1 G5:1 A5:4 C6:2 | B5:6 A5:2 G5:4 E5'F5:2 G5:2 | E5:2 E5:2 D5:2 E5:2 G5:6 A5:2 |"
        "F5:6 E5:2 D5:4 r:2 A4:2 | D5:3 F5:3 F5:2 ~C6:6 Bb5:2 | A5:4 G5:2 F5:1 E5:1 D5:6 r:2 |"
        "C5:2 Eb5:2 Ab5:4 G5:1 Ab5:1 C6:6 | D6:6 C6:1 D6:1 Bb5:2 A5:2 G5:4 | G5:6 F5:2 G5:2 G5:2 Bb5:4 | C6:8t r:4 C5:2 D5:2";
    const char* verseTune2 =
        "F5:3 G5:3 A5:2 E6:6 D6:2 | D6:4 B5:2 G5:2 /A5:6 r:2 | C6:2 B5:1 A5:1 G5:4 G5:2 A5:4 G5:2 |"
        "A5:4w F5:2 D5:2 F5:6 r:2 | F5:3 Bb5:3 Bb5:2 C6:4 A5:4 | Bb5:6 A5:2 G5:6 F5:2 |"
        "Eb5'F5:2 Ab5:2 C6:6 Eb6:2 Db6:2 C6:2 | Bb5:4 C6:2 D6:2 F6:4 Eb6:2 D6:2 | C6:6 Bb5:2 G5:4 F5:2 G5:2 | E5:8t1 r:4 C5:2 D5:2";
    const char* hook =
        "F5:3 Bb5:3 C6:2 r:2 D6:2 ~F6:4 | E6:3 D6:3 C6:2 r:2 Bb5:2 C6:4 | A5:3 G5:3 G5:2 r:2 G5'A5:2 C6:4 |"
        "F#5:6 G5:2 A5:4 C6:2 D6:2 | D6:3 C6:3 Bb5:2 r:2 F5:2 G5:4 | Db6:3 C6:3 Bb5:2 r:2 G5:2 Bb5:4 |"
        "A5:8 ~C6:4 Bb5:2 A5:2 | G5:6 F5:2 G5:2 Bb5:2 C6:1 D6:1 E6:2 | F6:3 E6:3 D6:2 r:2 A5:2 D6:4 |"
        "G6:6 F6:2 Eb6:3 D6:3 Bb5:2 | C6:3 C6:3 A5:2 A5:2 C6:2 F6:4 | E6:8t1 D6:4 C6:4";
    const char* hookLast =
        "F5:3 Bb5:3 C6:2 r:2 D6:2 ~F6:4 | E6:3 D6:3 C6:2 r:2 Bb5:2 C6:4 | A5:3 G5:3 G5:2 r:2 G5'A5:2 C6:4 |"
        "F#5:6 G5:2 A5:4 C6:2 D6:2 | D6:3 C6:3 Bb5:2 r:2 F5:2 G5:4 | Db6:3 C6:3 Bb5:2 r:2 G5:2 Bb5:4 |"
        "A5:8 ~C6:4 Bb5:2 A5:2 | G5:6 F5:2 G5:2 Bb5:2 C6:1 D6:1 E6:2 | A6:3 G6:3 F6:2 r:2 D6:2 F6:4 |"
        "Bb6:6 A6:2 G6:3 F6:3 Eb6:2 | F6:3 F6:3 C6:2 C6:2 F6:2 A6:4 | G6:8t F6:4 E6:4";
    // The celesta calls from the right, the lead answers from the left on its echo channel.
    const char* interludeCall = "C6:2 D6:2 E6:4 r:8 | B5:2 D6:2 G6:4 r:8 | C6:2 E6:2 A6:4 r:8 | B6:2 A6:2 G6:4 r:8";
    const char* interludeAnswer = "r:8 A5:3 G5:3 F5:2 | r:8 B5:3 A5:3 G5:2 | r:8 E6:3 D6:3 C6:2 | r:8 D6:4 B5:4";
    const char* stillBells = "D6:8 F6:4 A6:4 | Bb6:8 A6:4 F6:4 | G6:6 F6:2 D6:8 | Eb6:8 C6:4 Ab5:4 | D6:8 F6:8 | G6:12 F6:4";

    constexpr int bassRoot = 33;
    auto crash = [&](int b) { s.drums(chPerc, at(b), 1, "C", kit); };
    auto groove = [&](int b, int bars, bool full) {
        s.drums(chKick, at(b), bars * bar, full ? "k.....k..k..k..." : "k.........k.....", kit);
        s.drums(chSnare, at(b), bars * bar, full ? "....S.....g.S..g" : "....s.......s...", kit);
        s.drums(chHats, at(b), bars * bar, full ? "h.hHh.Hhh.hHh.oh" : "h...h.h.h...h.h.", kit);
    };
    auto fill = [&](int b, const char* snare, const char* toms) {
        s.drums(chSnare, at(b), bar, snare, kit);
        s.drums(chPerc, at(b), bar, toms, kit);
    };

    // Intro: the pad alone, the harp and the celesta, the lead's first long notes.
    s.chords(pads, at(0), 6 * bar, dawn, padVoice, 53);
    s.dynamics(pads, at(0), 2 * bar, 0.5, 1.0);
    s.arpeggio(chArp, at(1), 5 * bar, dawn, "0.2.1.3.2.4.3.1.", pluckVoice, 65);
    s.dynamics(chArp, at(1), 5 * bar, 0.4, 1.0);
    s.melody(chBell, at(2), "A6:4 G6:2 E6:10 | A6:4 B6:2 G6:10", bellVoice);
    s.bass(chBass, at(4), 2 * bar, dawn, "R.......R...5...", bassVoice, bassRoot);
    s.melody(chLead, at(4), "C6:12 A5:2 G5:2 | F5:10 r:2 C5:2 D5:2", leadVoice);
    s.drums(chHats, at(4), 2 * bar, "....h.......h.hh", kit);
    s.drums(chPerc, at(5), bar, "..........t.m.f.", kit);

    auto verseAt = [&](int b, const char* tune, const char* arp) {
        crash(b);
        s.chords(pads, at(b), 10 * bar, verse, padVoice, 53);
        s.arpeggio(chArp, at(b), 10 * bar, verse, arp, pluckVoice, 65);
        s.chords(keysChannels, at(b), 10 * bar, verse, keysVoice, 53, "x.....x...x..x..");
        s.bass(chBass, at(b), 10 * bar, verse, "R.....R.5..R.O..", bassVoice, bassRoot);
        groove(b, 9, false);
        s.drums(chKick, at(b + 9), bar, "k.....k...k.k...", kit);
        fill(b + 9, "....s.....s.sgSS", "................");
        s.melody(chLead, at(b), tune, leadVoice);
        s.echo(chLead, chEcho, at(b), 10 * bar - 4, 4, 0.35, echo);
    };
    auto chorusAt = [&](int b, const char* tune, bool bells) {
        crash(b);
        s.chords(pads, at(b), 12 * bar, chorus, padVoice, 53);
        s.arpeggio(chArp, at(b), 12 * bar, chorus, "0.1.2.3.4.3.2.1.", pluckVoice, 65);
        s.chords(keysChannels, at(b), 12 * bar, chorus, keysVoice, 53, "..x...x...x...x.");
        s.bass(chBass, at(b), 12 * bar, chorus, "R..R..O.R.5.R.OL", bassVoice, bassRoot);
        groove(b, 11, true);
        s.drums(chKick, at(b + 11), bar, "k...k...k.k.k...", kit);
        fill(b + 11, "....S.....SgS.SS", "......t.t.m.f.f.");
        s.command(chSnare, at(b + 11) + 14, 'Q', 0x32);
        s.melody(chLead, at(b), tune, leadVoice);
        s.echo(chLead, chEcho, at(b), 12 * bar - 3, 3, 0.4, echo);
        crash(b + 8);
        if (bells) s.arpeggio(chBell, at(b), 12 * bar, chorus, "4.......3...2...", {bell, 14}, 74);
    };

    verseAt(6, verseTune, "0.2.1.3.2.4.3.1.");
    chorusAt(16, hook, false);

    // Interlude: the Lydian pedal again, celesta and lead trading phrases across the field.
    crash(28);
    s.chords(pads, at(28), 4 * bar, pedal, padVoice, 53);
    s.bass(chBass, at(28), 4 * bar, pedal, "R.......R..R.5..", bassVoice, bassRoot);
    s.arpeggio(chArp, at(28), 4 * bar, pedal, "0.2.1.3.", pluckVoice, 65);
    s.drums(chKick, at(28), 4 * bar, "k.........k.....", kit);
    s.drums(chHats, at(28), 4 * bar, "h.h.h.hhh.h.h.hh", kit);
    s.melody(chBell, at(28), interludeCall, bellVoice);
    s.melody(chEcho, at(28), interludeAnswer, answerVoice);

    verseAt(32, verseTune2, "0.3.1.2.0.4.2.3.");
    s.arpeggio(chBell, at(32), 10 * bar, verse, "..........3.....", bellVoice, 74);
    chorusAt(42, hook, true);

    // Breakdown: six bars off the grid, no drums, the celesta over long bass notes.
    s.command(chPerc, at(54), 'V', 0x58);
    s.chords(pads, at(54), 6 * bar, still, padVoice, 53);
    s.bass(chBass, at(54), 6 * bar, still, "R...............", bassVoice, bassRoot);
    s.dynamics(chBass, at(54), 6 * bar, 0.35, 0.35);
    s.dynamics(pads, at(54), 6 * bar, 0.4, 0.4);
    s.melody(chBell, at(54), stillBells, {bell, 26});
    s.echo(chBell, chEcho, at(54), 6 * bar - 6, 6, 0.4);
    s.arpeggio(chArp, at(57), 3 * bar, still, "0...2...1...3...", pluckVoice, 65);
    s.dynamics(chArp, at(57), 3 * bar, 0.3, 0.7);

    // Rise: the snare gathers, retriggering faster into the last chorus.
    s.command(chPerc, at(60), 'V', 0x80);
    s.chords(pads, at(60), 2 * bar, rise, padVoice, 53);
    s.bass(chBass, at(60), 2 * bar, rise, "R.R.R.R.R.R.R.R.", bassVoice, bassRoot);
    s.drums(chKick, at(60), 2 * bar, "k...k...k...k...", kit);
    s.drums(chSnare, at(60), bar, "s...s...s.s.s.s.", kit);
    s.drums(chSnare, at(61), bar, "s.s.s.s.S...S...", kit);
    s.command(chSnare, at(61) + 8, 'Q', 0x23);
    s.command(chSnare, at(61) + 12, 'Q', 0x12);
    s.dynamics(chSnare, at(60), 2 * bar, 0.4, 1.0);
    s.melody(chLead, at(61), "r:8 C6:2 D6:2 E6:1 D6:1 C6:2", leadVoice);

    chorusAt(62, hookLast, true);

    // Outro: the pedal, then a borrowed D flat and home.
    crash(74);
    s.chords(pads, at(74), 6 * bar, home, padVoice, 53);
    s.chords(keysChannels, at(74), 4 * bar, home, keysVoice, 53, "x.....x...x.....");
    s.chords(keysChannels, at(78), 2 * bar, home, keysVoice, 53, "x...............................");
    s.arpeggio(chArp, at(74), 4 * bar, home, "0.2.1.3.2.4.3.1.", pluckVoice, 65);
    s.dynamics(chArp, at(74), 4 * bar, 1.0, 0.3);
    s.bass(chBass, at(74), 4 * bar, home, "R.....R.5.......", bassVoice, bassRoot);
    s.drums(chKick, at(74), 2 * bar, "k.........k.....", kit);
    s.drums(chHats, at(74), 3 * bar, "h...h.h.h...h.h.", kit);
    s.dynamics(chHats, at(74), 3 * bar, 1.0, 0.3);
    s.melody(chLead, at(74), "F5:3 Bb5:3 C6:2 r:2 D6:2 ~F6:4 | E6:3 D6:3 C6:2 r:8 | F6:3 Db6:3 Ab5:2 C6:8 | G5:6 Bb5:2 C6:4 E5:4 | F5:16", leadVoice);
    s.echo(chLead, chEcho, at(74), 4 * bar, 3, 0.35, echo);
    s.bass(chBass, at(78), bar, home, "R...............", bassVoice, bassRoot);
    s.melody(chBell, at(78), "F6:4 A6:4 C7:4 E7:4", bellVoice);
    // The last chord rings for two bars, thinning a little, and is let go to sound out.
    for (int r = 0; r < 2 * bar; r += 2)
        for (int ch : pads) s.command(ch, at(78) + r, 'D', 0xF1);
    for (int ch : {chPad1, chPad2, chPad3, chBass, chArp, chLead, chEcho}) s.release(ch, at(80));
    for (int ch : keysChannels) s.release(ch, at(80));
    s.dynamics(chSnare, 0, at(80), 0.7, 0.7);
    return s.finish(at(81), 48);
}

}  // namespace album
