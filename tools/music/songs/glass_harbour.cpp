// Glass Harbour: A major with a flattened seventh, 88 BPM, half time. A glass lead in the
// centre that swells inside each long note, a bell doubling its attacks, brushed drums, and a
// chorus that sings in quarter-note triplets (placed with note delays) over a borrowed D minor
// and a chromatic F7 before the dominant.
// Form: intro 4, verse 10, chorus 10, verse 10, chorus 10, breakdown 7, chorus 10, outro 5.
#include "album.h"

namespace album {

score::Composition glassHarbour() {
    score::Song s("Glass Harbour",
                  "Still water before the boats go out: a glass lead that swells\n"
                  "in the middle of the harbour, brushes on the drums and bells\n"
                  "answering from both piers.\n"
                  "Key: A major, 88 BPM.",
                  88);

    // A hollow tone whose filter swells over half a second, like a bowed glass.
    const int lead = addVoice(s, "Glass lead", synth::tone("lead", {synth::Wave::Square, 32, 10, 60, 96}),
                              {0.03, 0.5, 0.8, 0.3}, 60, false,
                              Colour{.cutoff = 100, .resonance = 36, .sway = 10, .swaySeconds = 0.5, .vibratoDepth = 5, .vibratoSpeed = 16,
                                     .vibratoRate = 96, .contour = {{0, -32}, {0.3, 16}, {1.5, 20}}});
    const int echo = addCopy(s, lead, "Glass echo", {0.03, 0.5, 0.6, 0.4}, false,
                             Colour{.cutoff = 66, .resonance = 10, .contour = {{0, -20}, {0.6, 6}}});
    const int bell = addVoice(s, "Harbour bell", synth::fm("bell", {1, 7, 2, 0.6, 2.4, 0.03, 60, 100}),
                              {0.002, 0.8, 0.0, 0.5}, 22, true, Colour{.cutoff = 92});
    const int harp = addVoice(s, "Harp", synth::tone("harp", {synth::Wave::Triangle, 24, 0, 48, 96}),
                              {0.002, 0.5, 0.0, 0.3}, 30, true,
                              Colour{.cutoff = 86, .resonance = 16, .sweepFrom = 20, .sweepTo = -12, .sweepSeconds = 0.3});
    const int bass = addVoice(s, "Deep bass", synth::tone("bass", {synth::Wave::Sine, 8, 0, 28, 60}),
                              {0.01, 0.4, 0.8, 0.15}, 58, false,
                              Colour{.cutoff = 50, .resonance = 20, .sweepFrom = 20, .sweepTo = 0, .sweepSeconds = 0.4});
    const int pad = addVoice(s, "Mist pad", synth::pad("pad", {synth::Wave::Saw, 8, 5, 110, 4}),
                             {0.9, 1.0, 0.85, 1.4}, 22, true,
                             Colour{.cutoff = 60, .sweepFrom = -12, .sweepTo = 12, .sweepSeconds = 3, .sway = 24, .swaySeconds = 8.4});
    // Brushes: a long, soft noise on the snare, soft hats, a round kick.
    KitSounds sounds;
    sounds.kick = {110, 46, 0.05, 0.2, 0.45, 0.1, 1.1};
    sounds.snare = {160, 280, 0.02, 0.22, 0.9, 2000, 7000, 0.45};
    sounds.metal = {6000, 15000, 0.2, 4096, 17};
    sounds.level = 52;
    sounds.cymbalLevel = 28;
    const score::Kit kit = addKit(s, sounds);

    // The lead in the middle, quivering from side to side; its echo, the bell and the hats left, the harp and
    // the brushes' swish right.
    const int chLead = s.channel(32), chEcho = s.channel(0), chBell = s.channel(4), chHarp = s.channel(62);
    const int chPad1 = s.channel(0), chPad2 = s.channel(32), chPad3 = s.channel(64);
    const int chBass = s.channel(32), chKick = s.channel(32), chSnare = s.channel(30);
    const int chSwish = s.channel(48), chHats = s.channel(4), chPerc = s.channel(40);
    const std::vector<int> pads = {chPad1, chPad2, chPad3};

    const score::Voice leadVoice{lead, 50, 0, 6, 8, 0x32, 3};
    const score::Voice harpVoice{harp, 36};
    const score::Voice bassVoice{bass, 52};
    const score::Voice padVoice{pad, 30};
    const score::Voice bellVoice{bell, 40};

    const int bar = s.rowsPerBar();
    auto at = [&](int b) { return s.bar(b); };
    const score::Progression verse("Amaj9 G/A Amaj9 G/A F#m9 Dm6 C#m7 F#m7 Bm9 E7sus4", bar);
    const score::Progression chorus("Bm9 E/D C#m7 F#m9 Dmaj9 Dm6 Amaj9/E F7 E7sus4 E7", bar);
    const score::Progression still("F#m9 C#m7 Dmaj9 Bm9 Dm6 Amaj9/E E7sus4", bar);
    const score::Progression shore("Amaj9 G/A Amaj9 G/A Amaj9", bar);

    const char* verseTune =
        "r:4 E5:2 A5:2 B5:6 C#6:2 | D6:6 B5:2 G5:3 A5:5 | r:4 E5:2 A5:2 B5:3 C#6:3 E6:2 | D6:8t B5:4 G5:4 |"
        "A5:6 G#5:1 A5:1 F#5:4 C#6:4 | B5:8 ~A5:4 F5:4 | E5:2 G#5:2 B5:2 E6:6 C#6:4 | A5:6 C#6:2 E6:8 |"
        "D6:3 C#6:3 A5:2 B5:8 | A5:4 B5:4 D6:2 C#6:2 B5:4";
    const char* verseTune2 =
        "r:4 C#6:2 E6:2 F#6:6 E6:2 | D6:6 B5:2 G5:2 A5:2 B5:4 | r:4 C#6:2 E6:2 G#6:3 F#6:3 E6:2 | G6:8t1 D6:4 B5:4 |"
        "C#6:6 B5:2 A5:3 F#5:5 | F5:4 A5:4 D6:8 | B5'C#6:4 E6:2 G#6:2 B6:6 G#6:2 | F#6:6 E6:2 C#6:8 |"
        "B5:3 D6:3 F#6:2 E6:8 | D6:4 C#6:2 B5:2 A5:4 B5:4";
    const char* hook =
        "C#6:2 D6:3@4 E6:3@2 A6:6 r:2 | G#6:4 F#6:2 E6:2 r:2 B5:6 | B5:2 C#6:3@4 E6:3@2 G#6:6 r:2 |"
        "A6:4w F#6:4 E6:2 C#6:2 E6:4 | F#6:2 D6:3@4 B5:3@2 C#6:6 D6:2 | F6:6 E6:1 F6:1 D6:4 B5:4 |"
        "C#6:8j38 ~E6:4 G#6:4 | A6:4 G6:2 F6:2 Eb6:4 C6:4 | B5:4 A5:2 D6:6 E6:4 | G#6:1 F#6:1 E6:1 D6:1 B5:4 G#5:8";
    const char* hookLast =
        "C#6:2 D6:3@4 E6:3@2 A6:6 r:2 | G#6:4 F#6:2 E6:2 r:2 B5:6 | B5:2 C#6:3@4 E6:3@2 G#6:6 r:2 |"
        "A6:4w F#6:4 E6:2 C#6:2 E6:4 | F#6:2 D6:3@4 B5:3@2 C#6:6 D6:2 | F6:6 E6:1 F6:1 D6:4 B5:4 |"
        "C#6:8 ~E6:4 G#6:4 | A6:4 G6:2 F6:2 Eb6:4 C6:4 | E6:4 D6:2 F#6:6 G#6:4 | B6:8t G#6:4 E6:4";
    const char* stillBells =
        "C#7:8 A6:8 | G#6:12 E6:4 | D6:8 F#6:8 | D6:16 | F6:8 A6:8 | E6:8 C#6:8 | E6:16";

    constexpr int bassRoot = 33;
    auto crash = [&](int b) { s.drums(chPerc, at(b), 1, "C", kit); };
    // Half time: the kick on one, the brushed snare on three, the swish in between.
    auto brushes = [&](int b, int bars, bool busy) {
        s.drums(chKick, at(b), bars * bar, busy ? "k.......k.k....." : "k...............", kit);
        s.drums(chSnare, at(b), bars * bar, busy ? "........S......g" : "........s.......", kit);
        s.drums(chSwish, at(b), bars * bar, "g.gg.g.gg.gg.g.g", kit);
        s.drums(chHats, at(b), bars * bar, busy ? "..h...h...h.h.h." : "....h.......h...", kit);
    };
    auto lastBar = [&](int b) {
        s.drums(chKick, at(b), bar, "k.......k.......", kit);
        s.drums(chSnare, at(b), bar, "........s..g.gSS", kit);
        s.drums(chPerc, at(b) + 8, 8, "....t.m.", kit);
    };
    auto verseAt = [&](int b, const char* tune) {
        crash(b);
        s.chords(pads, at(b), 10 * bar, verse, padVoice, 56);
        s.arpeggio(chHarp, at(b), 10 * bar, verse, "0.1.2.3.4.3.2.1.", harpVoice, 57);
        s.bass(chBass, at(b), 10 * bar, verse, "R.........5.....", bassVoice, bassRoot);
        brushes(b, 9, false);
        lastBar(b + 9);
        s.dynamics({chPad1, chPad2, chPad3, chHarp, chBass, chKick, chSnare, chSwish, chHats}, at(b), 10 * bar, 0.75, 0.75);
        s.melody(chLead, at(b), tune, leadVoice);
        s.echo(chLead, chEcho, at(b), 10 * bar - 6, 6, 0.65, echo);
    };
    auto chorusAt = [&](int b, const char* tune) {
        crash(b);
        s.chords(pads, at(b), 10 * bar, chorus, padVoice, 56);
        s.arpeggio(chHarp, at(b), 10 * bar, chorus, "0.2.1.3.2.4.3.1.", harpVoice, 57);
        s.bass(chBass, at(b), 10 * bar, chorus, "R.......R.5...O.", bassVoice, bassRoot);
        brushes(b, 9, true);
        lastBar(b + 9);
        s.melody(chLead, at(b), tune, leadVoice);
        // The bell doubles the lead's attacks on the left.
        s.echo(chLead, chBell, at(b), 10 * bar - 2, 0, 0.7, bell);
    };

    // Intro: mist and harp, a bell from each pier.
    s.chords(pads, at(0), 4 * bar, shore, padVoice, 56);
    s.dynamics(pads, at(0), 2 * bar, 0.4, 1.0);
    s.arpeggio(chHarp, at(1), 3 * bar, shore, "0.1.2.3.4.3.2.1.", harpVoice, 57);
    s.dynamics(chHarp, at(1), 3 * bar, 0.3, 0.9);
    s.melody(chBell, at(1), "E6:8 C#7:8 | B6:8 D7:8", bellVoice);
    s.bass(chBass, at(2), 2 * bar, shore, "R...............", bassVoice, bassRoot);
    s.drums(chSwish, at(2), 2 * bar, "g.gg.g.gg.gg.g.g", kit);
    s.melody(chLead, at(3), "r:8 E5:2 A5:2 B5:2 C#6:2", leadVoice);

    verseAt(4, verseTune);
    chorusAt(14, hook);
    verseAt(24, verseTune2);
    chorusAt(34, hook);

    // Breakdown: seven bars of bells over the mist, the bass holding; no drums until the end.
    crash(44);
    s.command(chPerc, at(44), 'V', 0x5C);
    s.chords(pads, at(44), 7 * bar, still, padVoice, 56);
    s.bass(chBass, at(44), 7 * bar, still, "R...............", {bass, 24}, bassRoot);
    s.dynamics(pads, at(44), 7 * bar, 0.45, 0.45);
    s.melody(chBell, at(44), stillBells, {bell, 30});
    // The bells cross the harbour, one pier a bar.
    for (int k = 0; k < 7; ++k) s.command(chBell, at(44 + k), 'X', k % 2 ? 0xE0 : 0x20);
    s.command(chBell, at(51), 'X', 0x10);
    s.echo(chBell, chEcho, at(44), 7 * bar - 6, 6, 0.45);
    s.arpeggio(chHarp, at(47), 4 * bar, still, "0...1...2...3...", {harp, 24}, 57);
    s.drums(chSwish, at(48), 3 * bar, "g.gg.g.gg.gg.g.g", kit);
    s.dynamics(chSwish, at(48), 3 * bar, 0.3, 1.0);
    s.drums(chSnare, at(50), bar, "........s.s.sgSS", kit);
    s.command(chSnare, at(50) + 14, 'Q', 0x23);
    s.command(chPerc, at(51), 'V', 0x80);

    chorusAt(51, hookLast);

    // Outro: the pedal, the lead's opening phrase once more, the harbour still.
    crash(61);
    s.chords(pads, at(61), 5 * bar, shore, padVoice, 56);
    s.arpeggio(chHarp, at(61), 4 * bar, shore, "0.1.2.3.4.3.2.1.", harpVoice, 57);
    s.dynamics(chHarp, at(61), 4 * bar, 1.0, 0.3);
    s.bass(chBass, at(61), 4 * bar, shore, "R.........5.....", bassVoice, bassRoot);
    brushes(61, 2, false);
    s.melody(chLead, at(61), "r:4 E5:2 A5:2 B5:6 C#6:2 | D6:6 B5:2 G5:3 A5:5 | r:4 C#6:2 E6:2 A6:8 | G#6'A6:16", leadVoice);
    s.echo(chLead, chEcho, at(61), 4 * bar, 6, 0.35, echo);
    s.melody(chBell, at(65), "A6:4 C#7:4 E7:8", bellVoice);
    for (int ch : {chPad1, chPad2, chPad3, chBass, chHarp, chLead}) s.release(ch, at(66));
    return s.finish(at(67), 48);
}

}  // namespace album
