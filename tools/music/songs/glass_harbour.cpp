// Glass Harbour: A major with a flattened seventh, 88 BPM, half time. A glass lead left of
// centre that swells inside each long note, electric piano comping and a mist of pads under it,
// a bell answering from the right, brushed drums. The bass walks down from the tonic before
// the lead comes in; chords change on the third beat and arrive early, and the chorus sings in
// quarter-note triplets (placed with note delays) and comes home through a borrowed D minor and
// G7 (the backdoor into A) and a chromatic F7 over E flat before the dominant.
// Form: intro 4, verse 10, chorus 10, verse 10, chorus 10, breakdown 7, chorus 10, outro 5.
#include "album.h"
#include "phrasing.h"

namespace album {

score::Composition glassHarbour() {
    score::Song s("Glass Harbour",
                  "Still water before the boats go out: a glass lead that swells\n"
                  "by the west pier, a piano and the mist under it, brushes on\n"
                  "the drums and a bell answering from the east.\n"
                  "Key: A major, 88 BPM.",
                  88);

    // A hollow tone whose filter swells over half a second, like a bowed glass.
    const int lead = addVoice(s, "Glass lead", synth::tone("lead", {synth::Wave::Saw, 32, 12, 60, 96}),
                              {0.03, 0.5, 0.8, 0.5}, 64, false,
                              Colour{.cutoff = 118, .resonance = 24, .sway = 6, .swaySeconds = 0.5, .vibratoDepth = 5, .vibratoSpeed = 16,
                                     .vibratoRate = 96, .contour = {{0, -32}, {0.3, 16}, {1.5, 20}}});
    const int echo = addCopy(s, lead, "Glass echo", {0.03, 0.5, 0.6, 0.9}, true,
                             Colour{.cutoff = 66, .resonance = 10, .contour = {{0, -20}, {0.6, 6}}});
    const int bell = addVoice(s, "Harbour bell", synth::fm("bell", {1, 7, 2, 0.6, 2.4, 0.03, 60, 100}),
                              {0.002, 0.8, 0.0, 0.9}, 26, true, Colour{.cutoff = 92});
    const int harp = addVoice(s, "Harp", synth::tone("harp", {synth::Wave::Triangle, 24, 0, 48, 96}),
                              {0.002, 0.5, 0.0, 0.8}, 32, true,
                              Colour{.cutoff = 90, .resonance = 16, .sweepFrom = 20, .sweepTo = -8, .sweepSeconds = 0.3});
    const int bass = addVoice(s, "Deep bass", synth::tone("bass", {synth::Wave::Triangle, 8, 3, 28, 60}),
                              {0.01, 0.4, 0.8, 0.3}, 50, false,
                              Colour{.cutoff = 56, .resonance = 20, .sweepFrom = 20, .sweepTo = 0, .sweepSeconds = 0.4});
    const int pad = addVoice(s, "Mist pad", synth::pad("pad", {synth::Wave::Saw, 40, 5, 110, 0}),
                             {0.6, 1.0, 0.85, 1.6}, 64, true,
                             Colour{.cutoff = 88, .sweepFrom = -16, .sweepTo = 6, .sweepSeconds = 2, .sway = 10, .swaySeconds = 8.4});
    // The mist's upper layer, an octave over it and detuned apart, which the air above the lead rides on.
    const int air = addVoice(s, "Mist air", synth::pad("air", {synth::Wave::Saw, 24, 5, 90, 0}),
                             {0.9, 1.0, 0.9, 2.0}, 50, true, Colour{.cutoff = 90, .sway = 14, .swaySeconds = 6.1});
    // Electric piano: a tine struck bright that mellows as it rings, comping in the middle.
    const int keys = addVoice(s, "Harbour keys", synth::fm("keys", {1, 1, 1, 1.3, 3.2, 0.15, 48, 90}),
                              {0.003, 1.4, 0.4, 1.0}, 40, true,
                              Colour{.cutoff = 92, .resonance = 8, .sweepFrom = 12, .sweepTo = -8, .sweepSeconds = 1.2});
    // Brushes: a long, soft noise on the snare, soft hats, a round kick.
    KitSounds sounds;
    sounds.kick = {110, 46, 0.05, 0.2, 0.45, 0.1, 1.1};
    sounds.snare = {160, 280, 0.02, 0.22, 0.9, 2000, 7000, 0.45};
    sounds.metal = {6000, 15000, 0.2, 4096, 17};
    sounds.level = 52;
    sounds.cymbalLevel = 28;
    const score::Kit kit = addKit(s, sounds);

    // A stage seen from the harbour: the lead left with its echo right of centre, the bell and
    // the harp right, the keys' three hands spread right of centre with their echo left, the mist
    // across the middle, the bass and kick a little apart, the hats and the swish on the left.
    const int chLead = s.channel(18), chEcho = s.channel(46), chBell = s.channel(52), chHarp = s.channel(48);
    const int chPad1 = s.channel(14), chPad2 = s.channel(34), chPad3 = s.channel(54);
    const int chKeys1 = s.channel(34), chKeys2 = s.channel(40), chKeys3 = s.channel(46), chKeysEcho = s.channel(22);
    const int chBass = s.channel(34), chKick = s.channel(30), chSnare = s.channel(36);
    const int chSwish = s.channel(38), chHats = s.channel(28), chPerc = s.channel(28);
    const std::vector<int> pads = {chPad1, chPad2, chPad3};
    const std::vector<int> hands = {chKeys1, chKeys2, chKeys3};
    const int chAir1 = s.channel(10), chAir2 = s.channel(54);
    const std::vector<int> airs = {chAir1, chAir2};

    const score::Voice leadVoice{lead, 64, 0, 6, 8, 0x32, 3};
    const score::Voice harpVoice{harp, 38};
    const score::Voice bassVoice{bass, 50};
    const score::Voice padVoice{pad, 60};
    const score::Voice keysVoice{keys, 40};
    const score::Voice airVoice{air, 46};
    const score::Voice bellVoice{bell, 40};

    const int bar = s.rowsPerBar();
    auto at = [&](int b) { return s.bar(b); };
    // The bass walks down from A to E under the intro; the verse climbs A B C# D; the chorus
    // starts on the subdominant and comes home by the backdoor.
    const score::Progression intro = phrasing::timed("Amaj9:8 E/G#:8 | F#m9:8 F#m9/E:8 | Dmaj9:12 A/C#:4 | Bm9:8 E7sus4:8");
    const score::Progression verse = phrasing::timed(
        "Amaj9:16 | G/B:8 A/C#:8 | Dmaj9:16 | G:16 | F#m9:8 F#m9/E:8 | Dm6:16 | E/G#:16 | Amaj7:8 A7/G:6 D/F#:2 |"
        "D/F#:8 Bm9:8 | E7sus4:12 E7/D:4");
    const score::Progression chorus = phrasing::timed(
        "Dmaj9:16 | E:16 | F#m9:8 F#m9/E:8 | A/C#:8 Dmaj9:8 | Bm9:16 | Dm6:8 G7:8 | Amaj9:16 | F7:8 F7/Eb:8 |"
        "E7sus4:16 | E7:8 E7/D:8");
    const score::Progression still = phrasing::timed(
        "F#m9:8 F#m9/E:8 | C#m7:16 | Bm9:8 Bm9/A:8 | Gmaj7:16 | Fmaj7:8 Dm6:8 | A/C#:8 F#m9:8 | E7sus4:16");
    const score::Progression shore = phrasing::timed("Amaj9:16 | G/B:8 A/C#:8 | Bm9:8 E7sus4:8 | Amaj9:32");

    const char* verseTune =
        "r:2 E5:2 A5:2 A5:2 B5:6 C#6:2 | D6:6 C#6:2 B5:3 A5:5 | r:4 E5:2 A5:2 B5:3 C#6:3 D6:2 | D6:8t B5:4 A5:2 G5:2 |"
        "A5:6 G#5:1 A5:1 F#5:4 F#5:2 C#6:2 | B5:8 ~A5:4 G5:2 F5:2 | E5:2 E5:2 F#5:2 G#5:6 B5:4 | A5:6 B5:2 E6:8 |"
        "D6:3 C#6:3 B5:2 B5:8 | A5:4 B5:4 D6:2 C#6:2 B5:4";
    const char* verseTune2 =
        "r:4 C#6:2 C#6:2 F#6:6 E6:2 | D6:6 D6:2 B5:2 A5:2 B5:4 | r:4 C#6:2 E6:2 F#6:3 F#6:3 E6:2 | G6:8t1 D6:4 D6:2 B5:2 |"
        "C#6:6 B5:2 A5:3 F#5:5 | F5:4 F5:2 A5:2 D6:8 | B5'C#6:4 D6:2 E6:2 B6:6 G#6:2 | F#6:6 E6:2 E6:6 D6:2 |"
        "B5:3 C#6:3 D6:2 F#6:8 | D6:4 C#6:2 B5:2 A5:4 B5:4";
    const char* hook =
        "C#6:2 D6:3@4 E6:3@2 A6:6 r:2 | G#6:4 F#6:2 E6:2 r:2 B5:6 | B5:2 C#6:3@4 E6:3@2 F#6:6 r:2 |"
        "A6:4w A6:4 F#6:2 E6:2 E6:4 | F#6:2 E6:3@4 D6:3@2 C#6:6 D6:2 | F6:6 E6:1 F6:1 F6:4 D6:4 |"
        "C#6:8j38 ~E6:4 F#6:2 G#6:2 | A6:4 G6:2 F6:2 Eb6:4 C6:4 | B5:4 A5:2 D6:6 E6:4 | G#6:1 F#6:1 E6:1 D6:1 C#6:4 B5:8";
    const char* hookLast =
        "C#6:2 D6:3@4 E6:3@2 A6:6 r:2 | G#6:4 F#6:2 E6:2 r:2 B5:6 | B5:2 C#6:3@4 E6:3@2 F#6:6 r:2 |"
        "A6:4w A6:4 F#6:2 E6:2 E6:4 | F#6:2 E6:3@4 D6:3@2 C#6:6 D6:2 | F6:6 E6:1 F6:1 F6:4 D6:4 |"
        "C#6:8 ~E6:4 F#6:2 G#6:2 | A6:4 G6:2 F6:2 Eb6:4 C6:4 | E6:4 D6:2 F#6:6 G#6:4 | B6:8t A6:4 A6:2 G#6:2";
    const char* stillBells =
        "C#7:8 A6:8 | G#6:12 E6:4 | D6:8 F#6:8 | D6:16 | F6:8 A6:8 | E6:8 C#6:8 | E6:16";

    constexpr int bassRoot = 33;
    auto crash = [&](int b) { s.drums(chPerc, at(b), 1, "C", kit); };
    // Half time: the kick on one, the brushed snare on three, the swish in between.
    auto brushes = [&](int b, int bars, bool busy) {
        s.drums(chKick, at(b), bars * bar, busy ? "k.......k.k....." : "k.........k.....", kit);
        s.drums(chSnare, at(b), bars * bar, busy ? "........S......g" : "........s.......", kit);
        s.drums(chSwish, at(b), bars * bar, "s.ss.s.ss.ss.s.s", kit);
        s.dynamics(chSwish, at(b), bars * bar, 0.5, 0.5);
        s.drums(chHats, at(b), bars * bar, busy ? "h.h.h.hhh.h.h.hh" : "h...h.h.h...h.h.", kit);
    };
    auto lastBar = [&](int b) {
        s.drums(chKick, at(b), bar, "k.......k.......", kit);
        s.drums(chSnare, at(b), bar, "........s..g.gSS", kit);
        s.drums(chPerc, at(b) + 8, 8, "....t.m.", kit);
    };
    // The bed under the lead: the mist held, the keys comping on the off-beats and on every change,
    // their echo answering from the right, the harp turning over the chords.
    auto bed = [&](int b, int bars, const score::Progression& p, const char* harpFigure, const char* bassLine) {
        s.chords(pads, at(b), bars * bar, p, padVoice, 53);
        s.chords(airs, at(b), bars * bar, p, airVoice, 69);
        s.chords(hands, at(b), bars * bar, p, keysVoice, 56, "x.....x.x...x.x.");
        s.echo(chKeys2, chKeysEcho, at(b), bars * bar - 3, 3, 0.5);
        s.arpeggio(chHarp, at(b), bars * bar, p, harpFigure, harpVoice, 62);
        s.bass(chBass, at(b), bars * bar, p, bassLine, bassVoice, bassRoot);
    };
    auto verseAt = [&](int b, const char* tune) {
        crash(b);
        bed(b, 10, verse, "0.1.2.3.4.3.2.1.", "R.......R.....R.");
        brushes(b, 9, false);
        lastBar(b + 9);
        s.dynamics({chPad1, chPad2, chPad3, chHarp, chKick, chSnare, chSwish, chHats}, at(b), 10 * bar, 0.85, 0.85);
        s.melody(chLead, at(b), tune, leadVoice);
        s.echo(chLead, chEcho, at(b), 10 * bar - 6, 6, 0.6, echo);
    };
    auto chorusAt = [&](int b, const char* tune) {
        crash(b);
        bed(b, 10, chorus, "0.2.1.3.2.4.3.1.", "R.....R.R...5.O.");
        brushes(b, 9, true);
        lastBar(b + 9);
        s.melody(chLead, at(b), tune, leadVoice);
        // The bell doubles the lead's attacks on the right; the echo a dotted eighth later.
        s.echo(chLead, chBell, at(b), 10 * bar - 2, 0, 0.35, bell);
        s.echo(chLead, chEcho, at(b), 10 * bar - 6, 6, 0.45, echo);
    };

    // Intro: the bass walks down from A under the keys, the mist gathering; a bell from the east
    // pier and the lead's pick-up.
    s.chords(hands, at(0), 4 * bar, intro, keysVoice, 60, "x.......x...x...");
    s.echo(chKeys2, chKeysEcho, at(0), 4 * bar - 3, 3, 0.5);
    s.bass(chBass, at(0), 4 * bar, intro, "R.......R...R...", bassVoice, bassRoot);
    s.chords(pads, at(0), 4 * bar, intro, padVoice, 53);
    s.dynamics(pads, at(0), 3 * bar, 0.2, 1.0);
    s.arpeggio(chHarp, at(2), 2 * bar, score::Progression("Dmaj9 Bm9,E7sus4", bar), "0.1.2.3.4.3.2.1.", harpVoice, 62);
    s.dynamics(chHarp, at(2), 2 * bar, 0.4, 0.9);
    s.melody(chBell, at(1), "E6:8 C#7:8 | B6:8 D7:8", bellVoice);
    s.drums(chSwish, at(2), 2 * bar, "g.gg.g.gg.gg.g.g", kit);
    s.melody(chLead, at(3), "r:8 E5:2 A5:2 B5:2 C#6:2", leadVoice);

    verseAt(4, verseTune);
    chorusAt(14, hook);
    verseAt(24, verseTune2);
    chorusAt(34, hook);

    // Breakdown: seven bars of bells over the mist and the keys, the bass holding; no drums until
    // the end.
    crash(44);
    s.command(chPerc, at(44), 'V', 0x5C);
    s.chords(pads, at(44), 7 * bar, still, padVoice, 53);
    s.chords(airs, at(44), 7 * bar, still, {air, 26}, 69);
    s.chords(hands, at(44), 7 * bar, still, {keys, 30}, 55, "x.......x.......");
    s.bass(chBass, at(44), 7 * bar, still, "R.......R.......", {bass, 34}, bassRoot);
    s.dynamics(pads, at(44), 7 * bar, 0.6, 0.6);
    s.melody(chBell, at(44), stillBells, {bell, 34});
    // The bells cross the harbour, one pier a bar.
    for (int k = 0; k < 7; ++k) s.command(chBell, at(44 + k), 'X', k % 2 ? 0xC0 : 0x40);
    s.command(chBell, at(51), 'X', 0xC8);
    s.echo(chBell, chEcho, at(44), 7 * bar - 6, 6, 0.45);
    s.arpeggio(chHarp, at(47), 4 * bar, still, "0...1...2...3...", {harp, 28}, 62);
    s.drums(chSwish, at(48), 3 * bar, "g.gg.g.gg.gg.g.g", kit);
    s.dynamics(chSwish, at(48), 3 * bar, 0.3, 1.0);
    s.drums(chSnare, at(50), bar, "........s.s.sgSS", kit);
    s.command(chSnare, at(50) + 14, 'Q', 0x23);
    s.command(chPerc, at(51), 'V', 0x80);

    chorusAt(51, hookLast);

    // Outro: the verse's climb once more, the lead's opening phrase, and the tonic left ringing.
    crash(61);
    s.chords(pads, at(61), 6 * bar, shore, padVoice, 53);
    s.chords(airs, at(61), 6 * bar, shore, airVoice, 69);
    s.chords(hands, at(61), 4 * bar, shore, keysVoice, 60, "x.....x.x.......");
    s.arpeggio(chHarp, at(61), 4 * bar, shore, "0.1.2.3.4.3.2.1.", harpVoice, 62);
    s.dynamics(chHarp, at(61), 4 * bar, 1.0, 0.4);
    s.bass(chBass, at(61), 5 * bar, shore, "R.......R...5...", bassVoice, bassRoot);
    brushes(61, 2, false);
    s.melody(chLead, at(61), "r:2 E5:2 A5:2 A5:2 B5:6 C#6:2 | D6:6 C#6:2 B5:3 A5:5 | r:4 C#6:2 E6:2 A6:8 | G#6'A6:16", leadVoice);
    s.echo(chLead, chEcho, at(61), 4 * bar, 6, 0.35, echo);
    s.melody(chBell, at(65), "A6:4 C#7:4 E7:8", bellVoice);
    s.chords(hands, at(65), bar, score::Progression("Amaj9", bar), keysVoice, 60, "x...............");
    for (int ch : {chLead, chHarp, chBell, chEcho, chKeysEcho}) s.release(ch, at(66) + 8);
    for (int ch : {chPad1, chPad2, chPad3, chAir1, chAir2, chBass, chKeys1, chKeys2, chKeys3}) s.release(ch, at(67));
    return s.finish(at(68), 48);
}

}  // namespace album
