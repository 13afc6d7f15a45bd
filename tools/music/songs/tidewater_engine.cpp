// Tidewater Engine: C minor, 128 BPM. Machinery at the water's edge: steel FM stabs in a
// 3-3-2 pattern, a thin pulse lead, pumping octave bass, toms and metal.
#include "album.h"

namespace album {

score::Composition tidewaterEngine() {
    score::Song s("Tidewater Engine",
                  "A pumping station on the estuary, pistons and tide in\n"
                  "step: the steel keeps time while the lead rides on top.\n"
                  "Key: C minor, 128 BPM.",
                  128);

    const int lead = addVoice(s, "Thin pulse lead", synth::tone("lead", {synth::Wave::Pulse12, 40, 18, 60, 92, 8, 9}),
                              {0.003, 0.3, 0.65, 0.1}, 48);
    const int steel = addVoice(s, "Steel keys", synth::fm("steel", {1, 2, 1, 1.6, 4.0, 0.03, 55, 84}),
                               {0.002, 0.2, 0.25, 0.06}, 24, false,
                               Colour{.cutoff = 88, .resonance = 40, .sweepFrom = 32, .sweepTo = -12, .sweepSeconds = 0.12});
    const int bass = addVoice(s, "Piston bass", synth::tone("bass", {synth::Wave::Saw, 48, 11, 24, 64}),
                              {0.002, 0.15, 0.5, 0.04}, 50, false,
                              Colour{.cutoff = 60, .resonance = 48, .sweepFrom = 28, .sweepTo = -10, .sweepSeconds = 0.16});
    const int pad = addVoice(s, "Fog pad", synth::pad("pad", {synth::Wave::Saw, 8, 3, 88, 4}),
                             {0.5, 0.6, 0.75, 0.7}, 20, true, Colour{.cutoff = 72, .sway = 26, .swaySeconds = 3.75});
    const int sub = addVoice(s, "Low horn", synth::tone("horn", {synth::Wave::Square, 24, 5, 43, 67}),
                             {0.08, 0.4, 0.7, 0.3}, 30);
    KitSounds sounds;
    sounds.kick = {200, 60, 0.03, 0.16, 0.38, 0.55, 1.9};
    sounds.snare = {170, 300, 0.05, 0.1, 0.9, 800, 10000, 0.26};
    sounds.clap = true;
    sounds.metal = {5000, 15000, 0.8, 4096, 21};
    sounds.tom = {95, 1.8, 0.18, 0.4};
    sounds.level = 56;
    const score::Kit kit = addKit(s, sounds);

    // The pulse left, its echo and the steel stabs right; hats hard left, toms right; kick and
    // bass a little apart.
    const int chLead = s.channel(14), chEcho = s.channel(64), chSteel1 = s.channel(34);
    const int chSteel2 = s.channel(46), chSteel3 = s.channel(58), chBass = s.channel(42);
    const int chKick = s.channel(22), chSnare = s.channel(44), chHats = s.channel(4);
    const int chPerc = s.channel(50), chPad1 = s.channel(0), chPad2 = s.channel(20);
    const int chHorn = s.channel(14);
    const std::vector<int> steelChannels = {chSteel1, chSteel2, chSteel3};
    const std::vector<int> pads = {chPad1, chPad2};

    const score::Voice leadVoice{lead, 44, 0, 4, 6, 0x53, 2};
    const score::Voice steelVoice{steel, 36};
    const score::Voice bassVoice{bass, 54};
    const score::Voice padVoice{pad, 30};
    const score::Voice hornVoice{sub, 40, 0, 6, 8, 0x42, 2};

    const int bar = s.rowsPerBar();
    const score::Progression works("Cm Fm/C Eb/Bb Bb Fm Ab Bb Bb", bar);
    const score::Progression surge("Ab Bb Cm Cm Fm Gm Ab G", bar);
    const score::Progression tide("Cm Cm Ab Ab Fm Fm G G", bar);

    const char* theme =
        "C6:3 C6:3 Eb6:2 G6:4 F6:2 Eb6:2 | Eb6:3 Eb6:3 F6:2 Ab6:4 G6:2 F6:2 | G6:3 G6:3 Bb6:2 G6:4 F6:2 Eb6:2 |"
        "D6:6 Bb5:2 F6:8 | C6:3 C6:3 F6:2 Ab6:4 G6:2 F6:2 | C6:3 Eb6:3 Ab6:2 G6:4 F6:2 Eb6:2 | D6:3 Eb6:3 F6:2 Bb6:8 |"
        "D7:8 Bb6:4 F6:4";
    const char* surgeLine =
        "Eb7:8 C7:4 Ab6:4 | D7:8 Bb6:4 F6:4 | G6:12 Eb6:4 | C6:16 | F6:8 Ab6:4 C7:4 | Bb6:8 G6:4 D6:4 |"
        "Eb6:6 F6:2 G6:4 Ab6:4 | B6:12 r:4";
    const char* hornLine = "C5:16 | Eb5:16 | Ab4:16 | C5:16 | C5:16 | Bb4:16 | Bb4:16 | B4:16";

    auto at = [&](int b) { return s.bar(b); };
    const char* pistons = "x..x..x...x..x..";
    auto machine = [&](int b, int bars, const score::Progression& p, bool full) {
        s.chords(steelChannels, at(b), bars * bar, p, steelVoice, 60, pistons);
        s.bass(chBass, at(b), bars * bar, p, full ? "R.O.R.O.R.O.R.OL" : "R..R..R...R..R..", bassVoice, 36);
        s.drums(chKick, at(b), bars * bar, "k..k..k...k..k..", kit);
        s.drums(chHats, at(b), bars * bar, full ? "hhhHhhhHhhhHhhhH" : "h.h.h.h.h.h.h.h.", kit);
        if (full) s.drums(chSnare, at(b), bars * bar, "....s.......c...", kit);
    };
    auto toms = [&](int b) {
        s.drums(chPerc, at(b), bar, "t.t.t.m.m.m.f.f.", kit);
        s.drums(chSnare, at(b), bar, "....s.......SSSS", kit);
        s.command(chSnare, at(b) + 15, 'Q', 0x22);
    };

    // Intro: the stabs start cold, the bass and hats engage.
    s.chords(steelChannels, at(0), 4 * bar, works, steelVoice, 60, pistons);
    s.drums(chPerc, at(0), 4 * bar, "f.......f.......", kit);
    machine(4, 3, works, false);
    toms(7);

    // Theme twice, the second time with the horn underneath.
    for (int b : {8, 16}) {
        s.drums(chPerc, at(b), 1, "C", kit);
        machine(b, 7, works, true);
        s.drums(chKick, at(b + 7), bar, "k..k..k...k..k..", kit);
        s.melody(chLead, at(b), theme, leadVoice);
        s.echo(chLead, chEcho, at(b), 8 * bar - 3, 3, 0.4);
        if (b == 16) s.melody(chHorn, at(b), hornLine, hornVoice);
        s.chords(steelChannels, at(b + 7), bar, works, steelVoice, 60, pistons);
        s.bass(chBass, at(b + 7), bar, works, "R.O.R.O.R.O.R.OL", bassVoice, 36);
        toms(b + 7);
    }
    s.release(chHorn, at(24));

    // Surge: the lead climbs over pads, the stabs keep working.
    for (int b : {24, 56}) {
        s.drums(chPerc, at(b), 1, "C", kit);
        machine(b, 8, surge, true);
        s.chords(pads, at(b), 8 * bar, surge, padVoice, 63);
        s.melody(chLead, at(b), surgeLine, leadVoice);
        s.echo(chLead, chEcho, at(b), 8 * bar - 3, 3, 0.4);
        for (int r = 0; r < 8 * bar; ++r) s.command(chSteel2, at(b) + r, 'Y', 0x5C);
    }

    // Low tide: toms and the horn, the stabs fall silent, then creep back.
    for (int ch : steelChannels) s.release(ch, at(32));
    s.drums(chPerc, at(32), 1, "C", kit);
    s.chords(pads, at(32), 8 * bar, tide, padVoice, 63);
    s.command(chKick, at(32), 'V', 0x50);
    s.command(chKick, at(40), 'V', 0x80);
    s.bass(chBass, at(32), 8 * bar, tide, "R.......R..R....", bassVoice, 36);
    s.drums(chPerc, at(32), 8 * bar, "f.....f...t.....", kit);
    s.drums(chHats, at(32), 8 * bar, "..h...h...h...h.", kit);
    s.melody(chHorn, at(32), "C5:12 D5:4 | Eb5:16 | Eb5:12 F5:4 | C5:16 | F5:12 Eb5:4 | C5:16 | D5:8 F5:8 | G5:16", hornVoice);
    s.release(chHorn, at(40));
    s.chords(steelChannels, at(36), 4 * bar, tide, steelVoice, 60, "x...........x...");
    s.dynamics(steelChannels, at(36), 4 * bar, 0.3, 1.0);
    s.drums(chSnare, at(39), bar, "s.s.s.s.ssssSSSS", kit);
    s.dynamics(chSnare, at(39), bar, 0.4, 1.0);

    // Theme an octave up with the horn, then theme and surge again.
    for (int b : {40, 48}) {
        s.drums(chPerc, at(b), 1, "C", kit);
        machine(b, 7, works, true);
        s.melody(chLead, at(b), theme, b == 40 ? score::Voice{lead, 42, 12, 4, 6, 0x53, 2} : leadVoice);
        s.echo(chLead, chEcho, at(b), 8 * bar - 3, 3, 0.4);
        s.melody(chHorn, at(b), hornLine, hornVoice);
        s.chords(steelChannels, at(b + 7), bar, works, steelVoice, 60, pistons);
        s.bass(chBass, at(b + 7), bar, works, "R.O.R.O.R.O.R.OL", bassVoice, 36);
        toms(b + 7);
    }
    s.release(chHorn, at(56));

    // Shutdown: the machine runs down; one last stab and a tom.
    s.drums(chPerc, at(64), 1, "C", kit);
    machine(64, 8, works, false);
    s.melody(chLead, at(64), "C6:3 C6:3 Eb6:2 G6:4 F6:2 Eb6:2 | Eb6:3 Eb6:3 F6:2 Ab6:4 G6:2 F6:2 | G6:16 | F6:8 D6:8 | C6:16 | r:16",
             leadVoice);
    s.echo(chLead, chEcho, at(64), 6 * bar, 3, 0.4);
    s.dynamics(steelChannels, at(68), 4 * bar, 1.0, 0.4);
    s.dynamics(chHats, at(68), 4 * bar, 1.0, 0.3);
    s.chords(pads, at(68), 4 * bar, works, padVoice, 63);
    s.chords(steelChannels, at(72), bar, score::Progression("Cm", bar), steelVoice, 60, "x...............");
    s.bass(chBass, at(72), 1, works, "R", bassVoice, 36);
    s.drums(chKick, at(72), 1, "K", kit);
    s.drums(chPerc, at(72), bar, "C.......f.......", kit);
    s.chords(pads, at(72), bar, score::Progression("Cm", bar), padVoice, 63);
    for (int r = 0; r < bar; ++r)
        for (int ch : pads) s.command(ch, at(72) + r, 'D', 0xF1);
    for (int ch : {chPad1, chPad2, chBass, chSteel1, chSteel2, chSteel3}) s.release(ch, at(73));
    return s.finish(at(74), 48);
}

}  // namespace album
