// Copper Skies: G minor (dorian), 112 BPM. A warm sunset groove: a gliding saw lead, a busy
// syncopated bass with a quacking filter, organ stabs on the off-beats, claps, and the whole
// groove swung.
#include "album.h"

namespace album {

score::Composition copperSkies() {
    score::Song s("Copper Skies",
                  "Late sun over rooftops, a warm groove that will not sit\n"
                  "still, and a saw lead that bends every note it can.\n"
                  "Key: G minor, 112 BPM.",
                  112);

    const int lead = addVoice(s, "Copper saw lead", synth::tone("lead", {synth::Wave::Saw, 36, 12, 60, 86, 8, 7}),
                              {0.004, 0.4, 0.7, 0.12}, 40);
    // The bass quacks: a resonant filter snapping shut on every note.
    const int bass = addVoice(s, "Funk bass", synth::tone("bass", {synth::Wave::Pulse25, 40, 10, 28, 64}),
                              {0.002, 0.18, 0.45, 0.04}, 54, false,
                              Colour{.cutoff = 62, .resonance = 64, .sweepFrom = 30, .sweepTo = -12, .sweepSeconds = 0.14});
    const int organ = addVoice(s, "Organ stab", synth::tone("organ", {synth::Wave::Organ, 8, 0, 55, 84}),
                               {0.004, 0.12, 0.35, 0.08}, 28, false, Colour{.cutoff = 84, .resonance = 20});
    const int pad = addVoice(s, "Dusk pad", synth::pad("pad", {synth::Wave::Saw, 8, 3, 80, 5}),
                             {0.4, 0.6, 0.8, 0.7}, 20, true, Colour{.cutoff = 76, .sway = 24, .swaySeconds = 6.4});
    const int keys = addVoice(s, "Keys", synth::fm("keys", {1, 1, 1, 0.8, 2.4, 0.03, 60, 90}),
                              {0.002, 0.6, 0.2, 0.2}, 28, true);
    KitSounds sounds;
    sounds.kick = {160, 60, 0.035, 0.15, 0.38, 0.45, 1.8};
    sounds.snare = {190, 340, 0.05, 0.1, 0.8, 900, 9000, 0.26};
    sounds.clap = true;
    sounds.metal = {6000, 16000, 0.4, 4096, 9};
    sounds.tom = {120, 1.5, 0.14, 0.34};
    sounds.level = 50;
    const score::Kit kit = addKit(s, sounds);

    // Saw on the left, its echo and the organ on the right; the hats and pads lean left.
    const int chLead = s.channel(12), chEcho = s.channel(56), chOrgan1 = s.channel(40);
    const int chOrgan2 = s.channel(48), chOrgan3 = s.channel(56), chPad1 = s.channel(0);
    const int chPad2 = s.channel(20), chBass = s.channel(42), chKick = s.channel(22);
    const int chSnare = s.channel(40), chHats = s.channel(6), chPerc = s.channel(50);
    const int chKeys = s.channel(38);
    const std::vector<int> organs = {chOrgan1, chOrgan2, chOrgan3};
    const std::vector<int> pads = {chPad1, chPad2};

    const score::Voice leadVoice{lead, 44, 0, 4, 6, 0x64, 2};
    const score::Voice bassVoice{bass, 52};
    const score::Voice organVoice{organ, 36};
    const score::Voice padVoice{pad, 30};
    const score::Voice keysVoice{keys, 36};

    const int bar = s.rowsPerBar();
    const score::Progression vamp("Gm7 C7 Gm7 C7 Ebmaj7 F Gm7 C7", bar);
    const score::Progression lift("Ebmaj7 F Dm7 Gm7 Cm7 F Bb D7", bar);
    const score::Progression bridge("Cm7 Dm7 Ebmaj7 F Cm7 Dm7 Ebmaj7 D7", bar);

    const char* riff =
        "G5:3 Bb5:3 C6:2 ~D6:6 r:2 | F6:2 D6:2 C6:4 Bb5:2 C6:6 | G5:3 Bb5:3 C6:2 ~D6:4 F6:2 G6:2 | E6:8 D6:4 r:4 |"
        "Bb5:3 C6:3 D6:2 ~Eb6:6 D6:2 | C6:3 D6:3 F6:2 ~A6:8 | G6:2 F6:2 D6:4 C6:2 D6:6 | r:16";
    const char* riff2 =
        "G5:3 Bb5:3 C6:2 ~D6:6 r:2 | F6:2 D6:2 C6:4 Bb5:2 C6:6 | G5:3 Bb5:3 C6:2 ~D6:4 F6:2 G6:2 | A6:4 G6:4 E6:8 |"
        "G6:3 F6:3 D6:2 ~Eb6:6 D6:2 | C6:3 D6:3 F6:2 ~A6:8 | Bb6:4 A6:2 G6:2 F6:2 D6:6 | ~G6:12 r:4";
    const char* soar =
        "G6:8 F6:4 D6:4 | A6:8 G6:4 F6:4 | F6:6 E6:2 D6:4 A5:4 | Bb5:4 D6:4 G6:8 |"
        "Eb6:8 D6:6 C6:2 | F6:6 ~A6:2 G6:4 F6:4 | D6:4 F6:4 Bb6:8 | A6:4 F#6:2 D6:10";
    const char* keysLine =
        "Eb6:4 G6:4 Bb6:8 | D6:4 F6:4 A6:8 | C6:4 D6:4 F6:8 | G6:4 Bb6:4 D7:8 |"
        "Eb6:4 G6:4 Bb6:8 | F6:4 A6:4 D7:8 | G6:4 Bb6:4 D7:8 | F#6:6 A6:2 C7:8";

    auto at = [&](int b) { return s.bar(b); };
    const char* stab = "..x...x...x..x..";
    auto groove = [&](int b, int bars, const score::Progression& p, bool full) {
        s.bass(chBass, at(b), bars * bar, p, full ? "R..R.rO.R.7.5.rL" : "R.....O...7.5...", bassVoice, 36);
        s.drums(chKick, at(b), bars * bar, full ? "k.....k.k.....k." : "k.........k.....", kit);
        s.drums(chSnare, at(b), bars * bar, full ? "....c..g....c.g." : "....c.......c...", kit);
        s.drums(chHats, at(b), bars * bar, "h.hHh.hoh.hHh.hH", kit);
        s.chords(organs, at(b), bars * bar, p, organVoice, 58, stab);
    };
    auto fill = [&](int b) {
        s.drums(chSnare, at(b), bar, "....c.......SSSS", kit);
        s.command(chSnare, at(b) + 14, 'Q', 0x24);
        s.drums(chPerc, at(b), bar, "........t.m.f...", kit);
    };

    // Intro: organ and hats alone, then the bass slides in.
    s.chords(organs, at(0), 4 * bar, vamp, organVoice, 58, stab);
    s.drums(chHats, at(0), 4 * bar, "h.hHh.hoh.hHh.hH", kit);
    groove(4, 3, vamp, false);
    fill(7);

    // Theme 1.
    for (int b : {8, 40}) {
        s.drums(chPerc, at(b), 1, "C", kit);
        groove(b, 7, vamp, true);
        fill(b + 7);
        s.melody(chLead, at(b), b == 8 ? riff : riff2, leadVoice);
        s.echo(chLead, chEcho, at(b), 8 * bar - 3, 3, 0.4);
    }
    // Lift: pads open up, the lead soars, the keys answer.
    for (int b : {16, 48}) {
        s.drums(chPerc, at(b), 1, "C", kit);
        groove(b, 7, lift, true);
        s.chords(pads, at(b), 8 * bar, lift, padVoice, 62);
        fill(b + 7);
        s.melody(chLead, at(b), soar, leadVoice);
        s.echo(chLead, chEcho, at(b), 8 * bar - 3, 3, 0.4);
        if (b == 48) s.melody(chKeys, at(b), keysLine, keysVoice);
    }
    // Bridge: drums thin out, the keys take the tune over the pads.
    for (int ch : {chLead, chOrgan1, chOrgan2, chOrgan3}) s.release(ch, at(24));
    s.chords(pads, at(24), 8 * bar, bridge, padVoice, 62);
    s.command(chPerc, at(24), 'V', 0x5C);
    s.command(chPerc, at(32), 'V', 0x80);
    s.bass(chBass, at(24), 8 * bar, bridge, "R.......R..5..O.", bassVoice, 36);
    s.drums(chHats, at(24), 8 * bar, "h...h.h.h...h.hh", kit);
    s.drums(chKick, at(28), 4 * bar, "k.........k.....", kit);
    s.melody(chKeys, at(24), keysLine, keysVoice);
    s.echo(chKeys, chEcho, at(24), 8 * bar, 3, 0.35);
    // The rise back into the theme.
    groove(32, 7, vamp, true);
    s.melody(chKeys, at(32), "G6:8 F6:8 | E6:8 C6:8 | G6:8 F6:8 | E6:8 Bb5:8 | Bb5:8 C6:8 | F6:8 A6:8 | G6:8 F6:8", keysVoice);
    s.release(chKeys, at(40));
    s.drums(chSnare, at(39), bar, "c.c.c.c.SSSSSSSS", kit);
    s.dynamics(chSnare, at(39), bar, 0.5, 1.0);

    // Outro: the vamp fades on the organ, a last G minor chord.
    s.drums(chPerc, at(56), 1, "C", kit);
    groove(56, 4, vamp, true);
    s.melody(chLead, at(56), "G5:3 Bb5:3 C6:2 ~D6:6 r:2 | F6:2 D6:2 C6:4 Bb5:2 C6:6 | G5:3 Bb5:3 C6:2 ~D6:8 | G6:16", leadVoice);
    s.echo(chLead, chEcho, at(56), 4 * bar, 3, 0.4);
    s.release(chKeys, at(56));
    s.release(chLead, at(60));
    s.chords(organs, at(60), 4 * bar, vamp, organVoice, 58, stab);
    s.dynamics(organs, at(60), 4 * bar, 1.0, 0.4);
    s.drums(chHats, at(60), 3 * bar, "h.hHh.hoh.hHh.hH", kit);
    s.dynamics(chHats, at(60), 3 * bar, 1.0, 0.3);
    s.bass(chBass, at(60), 3 * bar, vamp, "R.....O...7.5...", bassVoice, 36);
    s.drums(chPerc, at(64), 1, "C", kit);
    s.chords(pads, at(64), bar, score::Progression("Gm9", bar), padVoice, 62);
    s.bass(chBass, at(64), 1, vamp, "R", bassVoice, 36);
    s.drums(chKick, at(64), 1, "K", kit);
    for (int ch : {chOrgan1, chOrgan2, chOrgan3, chKeys}) s.release(ch, at(64));
    for (int r = 0; r < bar; ++r)
        for (int ch : pads) s.command(ch, at(64) + r, 'D', 0xF1);
    for (int ch : {chPad1, chPad2, chBass}) s.release(ch, at(65));
    // The whole groove swings: every note on an off-beat sixteenth comes two ticks late.
    s.swing(0, at(66), 2);
    return s.finish(at(66), 48);
}

}  // namespace album
