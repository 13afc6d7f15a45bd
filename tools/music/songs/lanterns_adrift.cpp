// Lanterns Adrift: F major, a waltz at 84 BPM. A breathy hollow-wave flute over electric-piano
// waltz chords, a glockenspiel that takes the middle, brushed drums.
#include "album.h"

namespace album {

score::Composition lanternsAdrift() {
    score::Song s("Lanterns Adrift",
                  "Paper lanterns let go on a river at dusk, turning slowly\n"
                  "in three-four time until the current takes them.\n"
                  "Key: F major, 84 BPM, in three.",
                  84, 3);

    const int flute = addVoice(s, "Hollow flute lead", synth::tone("flute", {synth::Wave::Hollow, 24, 6, 60, 90, 8, 3}),
                               {0.06, 0.3, 0.8, 0.2}, 44, false,
                               Colour{.vibratoDepth = 3, .vibratoSpeed = 16, .vibratoRate = 24});
    const int keys = addVoice(s, "Waltz keys", synth::fm("keys", {1, 1, 1, 0.7, 2.0, 0.04, 53, 80}),
                              {0.002, 0.7, 0.25, 0.25}, 26, true,
                              Colour{.cutoff = 92, .resonance = 24, .sweepFrom = 24, .sweepTo = -16, .sweepSeconds = 0.6});
    const int bass = addVoice(s, "Round bass", synth::tone("bass", {synth::Wave::Triangle, 24, 0, 29, 65}),
                              {0.005, 0.6, 0.6, 0.12}, 60, false, Colour{.cutoff = 64});
    const int pad = addVoice(s, "River pad", synth::pad("pad", {synth::Wave::Saw, 8, 5, 110, 4}),
                             {0.8, 0.8, 0.8, 1.2}, 20, true, Colour{.cutoff = 80, .sway = 30, .swaySeconds = 8.6});
    const int glock = addVoice(s, "Glock", synth::fm("glock", {1, 4, 1, 0.8, 2.4, 0.04, 72, 100}),
                               {0.002, 0.9, 0.0, 0.4}, 30, true);
    KitSounds sounds;
    sounds.kick = {120, 60, 0.05, 0.2, 0.45, 0.1, 1.2};
    sounds.snare = {210, 400, 0.02, 0.16, 1.0, 1800, 6000, 0.32};
    sounds.metal = {6500, 14000, 0.3, 4096, 17};
    sounds.level = 50;
    sounds.cymbalLevel = 30;
    const score::Kit kit = addKit(s, sounds);

    // The flute left, its echo drifting on the far side; waltz keys and lanterns on the right,
    // the ride on the left, the river pads wide and swaying.
    const int chLead = s.channel(22), chEcho = s.channel(64), chKeys1 = s.channel(40);
    const int chKeys2 = s.channel(50), chKeys3 = s.channel(60), chPad1 = s.channel(0);
    const int chPad2 = s.channel(64), chBass = s.channel(40), chKick = s.channel(24);
    const int chSnare = s.channel(36), chRide = s.channel(12), chGlock = s.channel(54);
    const std::vector<int> keyChannels = {chKeys1, chKeys2, chKeys3};
    const std::vector<int> pads = {chPad1, chPad2};

    const score::Voice fluteVoice{flute, 46, 0, 5, 8, 0x54, 2};
    const score::Voice keysVoice{keys, 34};
    const score::Voice bassVoice{bass, 54};
    const score::Voice padVoice{pad, 30};
    const score::Voice glockVoice{glock, 40};

    const int bar = s.rowsPerBar();
    const score::Progression verse("F Am Bb F Gm C F C", bar);
    const score::Progression refrain("Bb C Am Dm Bbm6 F/C C7 F", bar);
    const score::Progression middle("Dm Am Bb F Gm Dm C C", bar);

    const char* theme =
        "C6:8 A5:2 C6:2 | E6:8 D6:2 C6:2 | D6:6 F6:6 | C6:12 | Bb5:8 A5:2 G5:2 | E6:8 D6:2 C6:2 |"
        "A5:6 C6:4 F6:2 | E6:10 r:2";
    const char* themeAgain =
        "C6:8 A5:2 C6:2 | E6:8 D6:2 C6:2 | D6:6 F6:4 G6:2 | A6:12 | G6:8 F6:2 E6:2 | D6:6 E6:4 C6:2 |"
        "C6:4 A5:4 F5:4 | G5:10 r:2";
    const char* refrainLine =
        "F6:8 D6:4 | E6:8 C6:4 | C6:6 E6:6 | D6:8 A5:4 | Bb5:4 Db6:4 G6:4 | A6:6 F6:2 C6:4 | E6:12 | F6:8 r:4";
    const char* glockLine =
        "A6:8 F6:4 | E6:8 C6:4 | D6:6 F6:6 | C6:12 | Bb5:6 D6:6 | F6:8 A6:4 | G6:12 | E6:8 C6:4";

    auto at = [&](int b) { return s.bar(b); };
    auto waltz = [&](int b, int bars, const score::Progression& p) {
        s.chords(keyChannels, at(b), bars * bar, p, keysVoice, 57, "....x...x...");
        s.bass(chBass, at(b), bars * bar, p, "R...........5...........", bassVoice, 41);
    };
    auto brushes = [&](int b, int bars) {
        s.drums(chKick, at(b), bars * bar, "k...........", kit);
        s.drums(chSnare, at(b), bars * bar, "....g...g...", kit);
        s.drums(chRide, at(b), bars * bar, "r...r.r.r...", kit);
    };

    // Intro: the river (pads) and lanterns (glock), the waltz gathers.
    s.chords(pads, at(0), 8 * bar, verse, padVoice, 60);
    s.arpeggio(chGlock, at(0), 8 * bar, verse, "0...1...2...3...2...1...", glockVoice, 72);
    s.dynamics(chGlock, at(0), 8 * bar, 0.5, 1.0);
    waltz(4, 4, verse);
    s.dynamics(keyChannels, at(4), 4 * bar, 0.4, 1.0);

    // Theme twice: the second time brushes and the glock answer.
    waltz(8, 16, verse);
    s.melody(chLead, at(8), theme, fluteVoice);
    s.echo(chLead, chEcho, at(8), 8 * bar - 6, 6, 0.35);
    brushes(16, 8);
    s.melody(chLead, at(16), themeAgain, fluteVoice);
    s.echo(chLead, chEcho, at(16), 8 * bar - 6, 6, 0.35);
    s.arpeggio(chGlock, at(16), 8 * bar, verse, "........2...........1...", glockVoice, 72);

    // Refrain: the pads swell under it.
    for (int b : {24, 56}) {
        s.drums(chRide, at(b), 1, "C", kit);
        waltz(b, 8, refrain);
        s.chords(pads, at(b), 8 * bar, refrain, padVoice, 60);
        brushes(b, 8);
        s.melody(chLead, at(b), refrainLine, b == 24 ? fluteVoice : score::Voice{flute, 48, 12, 5, 8, 0x54, 2});
        s.echo(chLead, chEcho, at(b), 8 * bar - 6, 6, 0.35);
        // The echo answers from one side, then the other, a phrase each.
        for (int k = 0; k < 8; k += 2) s.command(chEcho, at(b + k) + 6, 'X', k % 4 ? 0x10 : 0xF0);
    }
    // Middle: the glock sings, the flute rests, the drums hold their breath.
    s.chords(pads, at(32), 8 * bar, middle, padVoice, 60);
    s.command(chKick, at(32), 'V', 0x58);
    s.command(chKick, at(40), 'V', 0x80);
    for (int r = 0; r < 8 * bar; ++r) s.command(chPad1, at(32) + r, 'R', 0x54);
    for (int r = 0; r < 8 * bar; ++r) s.command(chGlock, at(32) + r, 'Y', 0x48);
    waltz(32, 8, middle);
    s.drums(chRide, at(32), 8 * bar, "r...........", kit);
    s.melody(chGlock, at(32), glockLine, glockVoice);
    s.echo(chGlock, chEcho, at(32), 8 * bar - 6, 6, 0.45);

    // Theme and refrain return, fuller.
    s.drums(chRide, at(40), 1, "C", kit);
    waltz(40, 16, verse);
    brushes(40, 16);
    s.chords(pads, at(40), 16 * bar, verse, padVoice, 60);
    s.melody(chLead, at(40), theme, fluteVoice);
    s.melody(chLead, at(48), themeAgain, fluteVoice);
    s.echo(chLead, chEcho, at(40), 16 * bar - 6, 6, 0.35);
    s.arpeggio(chGlock, at(48), 8 * bar, verse, "........2...........1...", glockVoice, 72);
    s.melody(chGlock, at(56), glockLine, {glock, 30});

    // Last verse, then the lanterns drift off: the waltz slows to pads and one glock note.
    s.drums(chRide, at(64), 1, "C", kit);
    waltz(64, 8, verse);
    s.chords(pads, at(64), 8 * bar, verse, padVoice, 60);
    brushes(64, 4);
    s.melody(chLead, at(64), theme, fluteVoice);
    s.echo(chLead, chEcho, at(64), 8 * bar, 6, 0.35);
    s.dynamics(keyChannels, at(68), 4 * bar, 1.0, 0.5);
    s.chords(pads, at(72), bar, score::Progression("Fmaj7", bar), padVoice, 60);
    s.chords(keyChannels, at(72), bar, score::Progression("F", bar), keysVoice, 57, "x...........");
    s.bass(chBass, at(72), 1, verse, "R", bassVoice, 41);
    s.melody(chGlock, at(72), "F6:4 A6:4 C7:4", glockVoice);
    s.melody(chLead, at(72), "F6:12", fluteVoice);
    for (int r = 0; r < bar; ++r)
        for (int ch : pads) s.command(ch, at(72) + r, 'D', 0xF1);
    for (int ch : {chPad1, chPad2, chBass, chLead, chKeys1, chKeys2, chKeys3}) s.release(ch, at(73));
    return s.finish(at(74), 48);
}

}  // namespace album
