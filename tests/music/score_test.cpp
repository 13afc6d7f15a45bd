// Scores: chord symbols, what each kind of part writes into the cells, and how the timeline is
// cut into shared patterns.
#include <gtest/gtest.h>

#include <stdexcept>

#include "score.h"

namespace {

TEST(Chords, ParsesSymbols) {
    struct Case {
        const char* symbol;
        int root;
        std::vector<int> tones;
        int bass;
    };
    const std::vector<Case> cases = {
        {"C", 0, {0, 4, 7}, 0},         {"Am", 9, {0, 3, 7}, 9},        {"F#m7/A", 6, {0, 3, 7, 10}, 9},
        {"Bbmaj7", 10, {0, 4, 7, 11}, 10}, {"Esus4", 4, {0, 5, 7}, 4},   {"A/C#", 9, {0, 4, 7}, 1},
        {"Cb", 11, {0, 4, 7}, 11},
    };
    for (const auto& c : cases) {
        const auto chord = score::parseChord(c.symbol);
        EXPECT_EQ(chord.root, c.root) << c.symbol;
        EXPECT_EQ(chord.tones, c.tones) << c.symbol;
        EXPECT_EQ(chord.bass, c.bass) << c.symbol;
    }
    for (const char* bad : {"H", "Cmajor", "C/", "", "D/X"}) EXPECT_THROW(score::parseChord(bad), std::invalid_argument) << bad;
}

score::Song tinySong(int& instrument) {
    score::Song s("Tiny", "Key: C major, 120 BPM.", 120);
    score::InstrumentSpec spec;
    spec.name = "sine";
    spec.sound = synth::tone("sine", {synth::Wave::Sine, 1, 0, 24, 96});
    instrument = s.instrument(spec);
    return s;
}

const it::Cell& cellAt(const it::Module& m, int row, int channel) {
    int order = 0;
    while (row >= m.patterns[static_cast<size_t>(m.orders[static_cast<size_t>(order)])].rows) {
        row -= m.patterns[static_cast<size_t>(m.orders[static_cast<size_t>(order)])].rows;
        ++order;
    }
    return m.patterns[static_cast<size_t>(m.orders[static_cast<size_t>(order)])].at(row, channel);
}

TEST(Parts, MelodyWritesNotesGlidesVibratoAndRests) {
    int ins = 0;
    score::Song s = tinySong(ins);
    const int ch = s.channel(32);
    const score::Voice voice{ins, 40, 0, 2, 4, 0x53, 2};
    s.melody(ch, 0, "C5:4 ~E5:2 G5! r:2 A4? x:8", voice);
    const it::Module m = s.build(64, 48);
    EXPECT_EQ(cellAt(m, 0, 0), (it::Cell{60, ins, 40, 0, 0}));
    EXPECT_EQ(cellAt(m, 2, 0).command, 'H' - 64);               // vibrato after its delay
    // The glide: the new pitch without an instrument, slid over two rows, 4 semitones in 10 ticks.
    EXPECT_EQ(cellAt(m, 4, 0), (it::Cell{64, 0, -1, 'G' - 64, 7}));
    EXPECT_EQ(cellAt(m, 5, 0).command, 'G' - 64);
    EXPECT_EQ(cellAt(m, 6, 0), (it::Cell{67, ins, 48, 0, 0}));  // accented
    EXPECT_EQ(cellAt(m, 8, 0).note, it::noteOff);
    EXPECT_EQ(cellAt(m, 10, 0), (it::Cell{57, ins, 24, 0, 0}));  // ghosted, and its length 2 kept
    EXPECT_EQ(cellAt(m, 12, 0).note, 57);                       // struck again, now 8 rows long
    EXPECT_EQ(cellAt(m, 14, 0).command, 'H' - 64);
    EXPECT_THROW(s.melody(ch, 0, "Q5", voice), std::invalid_argument);
    EXPECT_THROW(s.melody(ch, 0, "~C5", voice), std::invalid_argument);
}

// Ornaments as a tracker writes them: the grace note and the slide-in start half a row early
// with a note delay, trills and mordents change pitch without striking again, J and Q are held
// over the note; only the main notes count as the tune.
TEST(Parts, MelodyWritesOrnaments) {
    int ins = 0;
    score::Song s = tinySong(ins);
    const int ch = s.channel(32);
    const score::Voice voice{ins, 40, 0, 2, 4, 0x53, 2};
    s.melody(ch, 0, "C5:4 D5'E5:4 /G5:4 A5:4t1 | G5:4w E5:2@3 C5:2j37 x:4q23 r:4", voice);
    const it::Module m = s.build(64, 48);
    EXPECT_EQ(cellAt(m, 3, 0), (it::Cell{62, ins, 30, 'S' - 64, 0xD3}));   // grace, three quarters loud
    EXPECT_EQ(cellAt(m, 4, 0), (it::Cell{64, ins, 40, 0, 0}));
    EXPECT_EQ(cellAt(m, 7, 0), (it::Cell{65, ins, 40, 'S' - 64, 0xD3}));   // a whole tone under G
    EXPECT_EQ(cellAt(m, 8, 0), (it::Cell{67, 0, -1, 'G' - 64, 7}));        // slid into in five ticks
    EXPECT_EQ(cellAt(m, 9, 0).command, 0);                                  // no vibrato on it
    EXPECT_EQ(cellAt(m, 12, 0), (it::Cell{69, ins, 40, 0, 0}));
    for (int r = 13; r < 16; ++r) EXPECT_EQ(cellAt(m, r, 0), (it::Cell{r % 2 ? 70 : 69, 0, -1, 'G' - 64, 0xFF})) << r;
    EXPECT_EQ(cellAt(m, 17, 0), (it::Cell{65, 0, -1, 'G' - 64, 0xFF}));    // mordent
    EXPECT_EQ(cellAt(m, 18, 0), (it::Cell{67, 0, -1, 'G' - 64, 0xFF}));
    EXPECT_EQ(cellAt(m, 20, 0), (it::Cell{64, ins, 40, 'S' - 64, 0xD3}));
    EXPECT_EQ(cellAt(m, 23, 0), (it::Cell{-1, 0, -1, 'J' - 64, 0x37}));
    EXPECT_EQ(cellAt(m, 22, 0), (it::Cell{60, ins, 40, 'J' - 64, 0x37}));
    for (int r = 24; r < 28; ++r) EXPECT_EQ(cellAt(m, r, 0).command, 'Q' - 64) << r;
    EXPECT_EQ(cellAt(m, 28, 0).note, it::noteOff);
    const auto material = s.finish(64, 48).material;
    EXPECT_EQ(material.motifs, (std::vector<std::string>{"0:0 4:4 8:3 12:2 ", "0:7 4:-3 6:-4 8:0 "}));
    for (const char* bad : {"C5 D5'r", "C5:2w", "C5@6", "C5j3", "C5jzz", "C5:4k", "C5 ~D5@2", "C5t5", "'C5", "C5:4j00"})
        EXPECT_THROW(s.melody(ch, 40, bad, voice), std::invalid_argument) << bad;
    // A grace note needs its row before free.
    EXPECT_THROW(s.melody(ch, 0, "C5:1 D5'E5", voice), std::invalid_argument);
}

// Swing by row lengths: the speed commands on a channel of their own, back to six after.
TEST(Parts, ShuffleAlternatesRowLengths) {
    int ins = 0;
    score::Song s = tinySong(ins);
    const int ch = s.channel(32);
    s.melody(ch, 0, "C5:1 D5 E5 F5", {ins, 40});
    s.shuffle(0, 6, {8, 4});
    const it::Module m = s.build(64, 48);
    ASSERT_EQ(m.channels, 2);
    for (int r = 0; r < 6; ++r) EXPECT_EQ(cellAt(m, r, 1), (it::Cell{-1, 0, -1, 'A' - 64, r % 2 ? 4 : 8})) << r;
    EXPECT_EQ(cellAt(m, 6, 1).param, 6);
    EXPECT_EQ(cellAt(m, 1, 0).command, 0);
    EXPECT_THROW(s.shuffle(0, 4, {8, 5}), std::invalid_argument);
    EXPECT_THROW(s.shuffle(0, 4, {}), std::invalid_argument);
}

TEST(Parts, EchoCopiesLaterAndQuieterAndEndsItsLastNote) {
    int ins = 0;
    score::Song s = tinySong(ins);
    const int lead = s.channel(20), echo = s.channel(44);
    s.melody(lead, 0, "C5:4 r:4 E5:8 G5:16", {ins, 40, 0, 2, 4, 0x53, 2});
    s.echo(lead, echo, 0, 16, 3, 0.5);
    s.melody(lead, 32, "C5:4", {ins, 40});
    s.echo(lead, echo, 32, 8, 3, 0.5, ins + 1);
    const it::Module m = s.build(64, 48);
    EXPECT_EQ(cellAt(m, 3, 1), (it::Cell{60, ins, 20, 0, 0}));
    EXPECT_EQ(cellAt(m, 35, 1), (it::Cell{60, ins + 1, 20, 0, 0}));   // another instrument on request
    EXPECT_EQ(cellAt(m, 7, 1).note, it::noteOff);
    EXPECT_EQ(cellAt(m, 11, 1), (it::Cell{64, ins, 20, 0, 0}));
    EXPECT_EQ(cellAt(m, 13, 1).command, 'H' - 64);   // expression is copied
    EXPECT_EQ(cellAt(m, 19, 1).note, it::noteOff);    // E5 still sounded where the range ended
    EXPECT_LT(cellAt(m, 22, 1).note, 0);              // G5 lies outside the range
}

TEST(Parts, BassFollowsTheChords) {
    int ins = 0;
    score::Song s = tinySong(ins);
    const int ch = s.channel(32);
    const score::Progression prog("C Am/E F G", 16);
    s.bass(ch, 0, 64, prog, "R...O...5...3..L", {ins, 50}, 33);
    const it::Module m = s.build(64, 48);
    struct Expect {
        int row, note;
    };
    // C from 36; Am over E: the slash bass E (40), the chord's fifth E (40, from A at 33), third C;
    // each bar's last row leads into the next root from a semitone below.
    for (const auto e : std::vector<Expect>{{0, 36}, {4, 48}, {8, 43}, {12, 40}, {15, 39}, {16, 40}, {20, 52},
                                            {24, 40}, {28, 36}, {31, 40}, {63, 35}})
        EXPECT_EQ(cellAt(m, e.row, 0).note, e.note) << "row " << e.row;
}

TEST(Parts, ChordsMoveByTheSmallestSteps) {
    int ins = 0;
    score::Song s = tinySong(ins);
    std::vector<int> chans = {s.channel(20), s.channel(32), s.channel(44)};
    const score::Progression prog("C G Am F", 16);
    s.chords(chans, 0, 64, prog, {ins, 30}, 55);
    const it::Module m = s.build(64, 48);
    std::vector<int> voicing = {cellAt(m, 0, 0).note, cellAt(m, 0, 1).note, cellAt(m, 0, 2).note};
    for (int bar = 1; bar < 4; ++bar)
        for (int v = 0; v < 3; ++v) {
            const auto& c = cellAt(m, bar * 16, v);
            if (c.note < 0) continue;   // a common tone is held, not struck again
            EXPECT_LE(std::abs(c.note - voicing[static_cast<size_t>(v)]), 4) << "bar " << bar << " voice " << v;
            voicing[static_cast<size_t>(v)] = c.note;
        }
}

TEST(Build, SharesIdenticalPatternsAndJoinsAShortTail) {
    int ins = 0;
    score::Song s = tinySong(ins);
    const int ch = s.channel(32);
    for (int p = 0; p < 3; ++p) s.melody(ch, 64 * p, p == 1 ? "D5:64" : "C5:64", {ins, 40});
    s.melody(ch, 192, "E5:16", {ins, 40});
    const it::Module m = s.build(64 * 3 + 16, 48);
    EXPECT_EQ(m.orders, (std::vector<int>{0, 1, 2}));
    ASSERT_EQ(m.patterns.size(), 3u);
    EXPECT_EQ(m.patterns[2].rows, 80);   // the last pattern took the 16-row tail
    EXPECT_THROW(s.build(64, 48), std::invalid_argument);   // notes after the end
}

// Swing moves every note of an off-beat row, on every channel; a glide there moves to the volume
// column, and any other command is refused.
TEST(Parts, SwingDelaysEveryNoteOfTheRow) {
    int ins = 0;
    score::Song s = tinySong(ins);
    const int a = s.channel(0), b = s.channel(64), c = s.channel(32);
    const score::Voice voice{ins, 40};
    for (int r = 0; r < 8; ++r) {
        s.note(a, r, 60, voice);
        if (r % 4 == 1) s.note(b, r, 67, voice);
    }
    s.melody(c, 0, "C5:3 ~E5:2 G5:3", {ins, 40, 0, 4, 8, 0x42, 1});
    s.swing(0, 8, 2);
    const it::Module m = s.build(64, 48);
    EXPECT_EQ(cellAt(m, 3, c), (it::Cell{64, 0, 194 + 3, 'S' - 64, 0xD2}));   // G 13 rounds up to 16
    EXPECT_EQ(cellAt(m, 5, c), (it::Cell{67, ins, 40, 'S' - 64, 0xD2}));
    for (int r = 0; r < 8; ++r)
        for (int ch : {a, b, c}) {
            const it::Cell& cell = cellAt(m, r, ch);
            if (cell.note < 0) continue;
            EXPECT_EQ(cell.command, r % 2 ? 'S' - 64 : 0) << "row " << r << " channel " << ch;
            EXPECT_EQ(cell.param, r % 2 ? 0xD2 : 0) << "row " << r << " channel " << ch;
        }
    s.command(b, 11, 'H', 0x42);
    s.note(b, 11, 60, voice);
    EXPECT_THROW(s.swing(8, 8, 2), std::invalid_argument);
}

// The material of a song is read relative to its key, so the same tune in another key is the
// same material, and a different one is not.
TEST(Material, ComparesProgressionsAndMotifsByScaleStep) {
    auto song = [](const char* key, const char* progression, const char* tune) {
        score::Song s("M", std::string("Key: ") + key + ", 100 BPM.", 100);
        score::InstrumentSpec spec;
        spec.name = "sine";
        spec.sound = synth::tone("sine", {synth::Wave::Sine, 1, 0, 24, 96});
        const score::Voice voice{s.instrument(spec), 40};
        const int ch = s.channel(32);
        s.bass(ch, 0, 8 * 16, score::Progression(progression, 16), "R...", voice, 36);
        s.melody(s.channel(32), 0, tune, voice);
        return s.finish(8 * 16, 48).material;
    };
    const auto inC = song("C major", "C G Am F C G F G", "E5:4 D5:4 C5:4 G4:4 | C5:16");
    const auto inEflat = song("E flat major", "Eb Bb Cm Ab Eb Bb Ab Bb", "G5:4 F5:4 Eb5:4 Bb4:4 | Eb5:16");
    const auto other = song("C major", "Am F C G Am F C G", "E5:4 D5:6 C5:2 G4:4 | C5:16");
    EXPECT_EQ(inC.tonic, 0);
    EXPECT_EQ(inEflat.tonic, 3);
    EXPECT_EQ(inC.progressions, (std::vector<std::string>{"0 7 9m 5 0 7 5 7"}));
    EXPECT_EQ(inC.motifs, (std::vector<std::string>{"0:4 4:-2 8:-2 12:-5 "}));
    EXPECT_EQ(score::shared(inC, inEflat).size(), 2u);
    EXPECT_TRUE(score::shared(inC, other).empty());
    EXPECT_THROW(score::Song("M", "no key here", 100), std::invalid_argument);
}

}  // namespace
