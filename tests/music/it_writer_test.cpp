// The module writer: the pattern packer's bytes for a table of cells, a round trip through
// libopenmpt and libxmp, and the refusals of malformed input.
#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.hpp>

#include <sstream>
#include <stdexcept>

#include "album_check.h"
#include "it_module.h"
#include "synth.h"
#include "track_character.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The cells go in as rows of a pattern, and the packed bytes are compared whole, so a case fixes
// the order of the fields as well as their values.
struct PackCase {
    const char* what;
    std::vector<std::vector<it::Cell>> rows;   // one vector of cells per row, channel 0 first
    Bytes expected;
};

// Fields run note, instrument, volume, command, parameter. Absent is -1 for note and volume, since
// 0 is a real value there, and 0 for instrument and command.
it::Cell noteCell(int note, int instrument, int volume) { return {note, instrument, volume, 0, 0}; }
// Subtracting 64 from a capital letter numbers the commands from A = 1, so 'H' becomes 8, the byte
// the channel 3 case expects.
it::Cell commandCell(char letter, int param) { return {-1, 0, -1, letter - 64, param}; }

TEST(PatternPacker, PacksTheTableOfCases) {
    const it::Cell none;
    // A cell starts with its channel counted from 1, plus 0x80 when a mask byte follows; a 0 ends
    // the row. Mask bits 1, 2, 4 and 8 announce note, instrument, volume and command, and 0x10,
    // 0x20 and 0x40 reuse the channel's last note, instrument and volume. So 0x25 is a new note
    // and volume with the old instrument, and only 62 and 40 follow. When the mask equals the
    // channel's previous one it is dropped too, leaving a bare 0x01.
    const std::vector<PackCase> cases = {
        {"empty rows end with 0", {{none}, {none}}, {0, 0}},
        {"a full cell writes mask and fields", {{noteCell(60, 1, 32)}}, {0x81, 0x07, 60, 1, 32, 0}},
        {"a repeated instrument uses its reuse bit",
         {{noteCell(60, 1, 32)}, {noteCell(62, 1, 40)}},
         {0x81, 0x07, 60, 1, 32, 0, 0x81, 0x25, 62, 40, 0}},
        {"an identical cell reuses everything, then the mask too",
         {{noteCell(60, 1, 32)}, {noteCell(60, 1, 32)}, {noteCell(60, 1, 32)}},
         {0x81, 0x07, 60, 1, 32, 0, 0x81, 0x70, 0, 0x01, 0}},
        {"a command alone on channel 3", {{none, none, commandCell('H', 0x53)}}, {0x83, 0x08, 8, 0x53, 0}},
        {"same command, other parameter, is explicit",
         {{commandCell('G', 4)}, {commandCell('G', 5)}},
         {0x81, 0x08, 7, 4, 0, 0x01, 7, 5, 0}},
        {"note off and note cut are notes", {{noteCell(it::noteOff, 0, -1), noteCell(it::noteCut, 0, -1)}},
         {0x81, 0x01, 255, 0x82, 0x01, 254, 0}},
        {"volume and command in one cell", {{it::Cell{-1, 0, 20, 'D' - 64, 0x04}}}, {0x81, 0x0C, 20, 4, 0x04, 0}},
    };
    for (const auto& c : cases) {
        int channels = 0;
        for (const auto& row : c.rows) channels = std::max(channels, static_cast<int>(row.size()));
        // These patterns have one to three rows, which packPattern takes although writeModule
        // refuses any pattern under 32 rows.
        it::Pattern p(static_cast<int>(c.rows.size()), channels);
        for (size_t r = 0; r < c.rows.size(); ++r)
            for (size_t ch = 0; ch < c.rows[r].size(); ++ch) p.at(static_cast<int>(r), static_cast<int>(ch)) = c.rows[r][ch];
        EXPECT_EQ(it::packPattern(p), c.expected) << c.what;
    }
}

TEST(PatternPacker, ChannelSixtyFourAndFreshMemoryPerPattern) {
    it::Pattern p(1, 64);
    p.at(0, 63) = noteCell(48, 2, 10);
    const Bytes once = it::packPattern(p);
    // Index 63 is written as channel 64, so the first byte is 0xC0, the highest channel with the
    // mask flag set.
    EXPECT_EQ(once, (Bytes{0x80 | 64, 0x07, 48, 2, 10, 0}));
    EXPECT_EQ(it::packPattern(p), once);   // nothing carries over from an earlier pattern
}

// A small but complete module: two instruments, one 8-bit and one 16-bit sample, busy patterns.
it::Module smallModule() {
    // The tests below rely on this module being valid and the same on every call: they compare
    // cells against it, or change one thing and expect the result of that change alone.
    it::Module m;
    m.songName = "Test Tune";
    m.message = "Test Tune\nsecond line";
    m.channels = 5;
    for (int ch = 0; ch < 5; ++ch) m.channelPan[static_cast<size_t>(ch)] = 16 * ch;
    auto sine = synth::tone("sine", {synth::Wave::Sine, 1, 0, 48, 72});
    it::Sample beep = sine.samples[0];
    it::Sample byte = beep;
    // Both samples hold the same data and differ in this flag and the name, so one module takes
    // the writer through both sample widths.
    byte.sixteenBit = false;
    byte.name = "eight bit";
    m.samples = {beep, byte};
    for (int i = 0; i < 2; ++i) {
        it::Instrument ins;
        ins.name = "instrument " + std::to_string(i + 1);
        ins.fadeOut = 16;
        // Samples are numbered from 1, so the first instrument plays beep and the second plays
        // byte.
        ins.mapAll(i + 1);
        ins.volume.enabled = true;
        ins.volume.sustain = true;
        // Each node is a value and a tick, and the ticks must not fall. Sustain begins and ends on
        // node 2, so a held note stays at 40. The refusal cases build on these numbers: tick 1 at
        // node 2 falls below node 1's tick 2, and 4 is one past the last index, 3.
        ins.volume.nodes = {{0, 0}, {64, 2}, {40, 10}, {0, 20}};
        ins.volume.sustainBegin = ins.volume.sustainEnd = 2;
        m.instruments.push_back(ins);
    }
    // Deterministic busy content exercising every field and the reuse bits.
    std::uint32_t state = 12345;
    // A linear congruential generator with a fixed seed; the unsigned arithmetic wraps by
    // definition, so the sequence is the same on every platform. The upper half is used because
    // the low bits of such a generator repeat quickly. Each call advances the state, so adding or
    // reordering draws changes all the content after them.
    auto next = [&](int n) {
        state = state * 1103515245u + 12345u;
        return static_cast<int>((state >> 16) % static_cast<unsigned>(n));
    };
    static constexpr char letters[] = {'H', 'G', 'D', 'J', 'X'};
    for (int p = 0; p < 3; ++p) {
        // The patterns get 32, 48 and 64 rows, so a wrong row count cannot pass by matching a
        // neighbour's.
        it::Pattern pat(32 + 16 * p, 5);
        for (int r = 0; r < pat.rows; ++r)
            for (int ch = 0; ch < 5; ++ch) {
                if (next(3) == 0) continue;
                it::Cell& c = pat.at(r, ch);
                // Just four pitches (40, 43, 46, 49), two instruments and three volumes, so that
                // values often repeat within a channel and the reuse bits come into play.
                if (next(2)) c.note = 40 + next(4) * 3;
                if (c.note >= 0) c.instrument = 1 + next(2);
                // Volume 0 is a set volume, distinct from the -1 of a cell without one.
                if (next(2)) c.volume = next(3) * 20;
                if (next(3) == 0) {
                    // Command and parameter are set together, because writeModule refuses a
                    // parameter without a command.
                    c.command = letters[next(5)] - 64;
                    c.param = 1 + next(3);
                }
            }
        m.patterns.push_back(pat);
    }
    m.orders = {0, 1, 2, 1};
    return m;
}

TEST(ModuleWriter, WritesTheHeaderAndMessage) {
    const Bytes b = it::writeModule(smallModule());
    // The fixed header is 0xC0 bytes long; the checks below index into it, so a shorter file must
    // stop the test here.
    ASSERT_GT(b.size(), 0xC0u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "IMPM");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[4])), "Test Tune");
    EXPECT_EQ(b[0x20] | b[0x21] << 8, 5);       // four orders and the end mark
    EXPECT_EQ(b[0x2A] | b[0x2B] << 8, 0x0214);
    EXPECT_EQ(b[0x2C] & 0x0D, 0x0D);             // stereo, instruments, linear slides
    const size_t length = b[0x36] | b[0x37] << 8;
    // Numbers are stored low byte first. Three bytes of the offset are enough for a file of this
    // size.
    const size_t offset = b[0x38] | b[0x39] << 8 | b[0x3A] << 16;
    // The line break is stored as a carriage return, and the length counts the closing zero: 21
    // characters and 1 make 22.
    EXPECT_EQ(length, std::string("Test Tune\rsecond line").size() + 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[offset])), "Test Tune\rsecond line");
    EXPECT_EQ(b[0x40 + 5], 32 | 128);            // unused channels are disabled
}

TEST(ModuleWriter, RoundTripsThroughBothEngines) {
    const it::Module m = smallModule();
    const Bytes bytes = it::writeModule(m);
    std::ostringstream log;
    openmpt::module mod(bytes, log);
    // The loader writes its warnings to this stream, so an empty log means it found nothing to
    // complain about.
    EXPECT_EQ(log.str(), "");
    EXPECT_EQ(mod.get_num_patterns(), 3);
    // The end mark that the header counts as a fifth order is not reported here.
    EXPECT_EQ(mod.get_num_orders(), 4);
    EXPECT_EQ(mod.get_num_instruments(), 2);
    EXPECT_EQ(mod.get_num_samples(), 2);
    EXPECT_EQ(mod.get_metadata("message"), "Test Tune\nsecond line");
    for (int p = 0; p < 3; ++p) {
        const it::Pattern& pat = m.patterns[static_cast<size_t>(p)];
        ASSERT_EQ(mod.get_pattern_num_rows(p), pat.rows);
        for (int r = 0; r < pat.rows; ++r)
            for (int ch = 0; ch < 5; ++ch) {
                const it::Cell& c = pat.at(r, ch);
                // libopenmpt counts notes from 1 (C-0) and keeps the volume column's set-volume
                // as volume command 1 with its value.
                const int note = mod.get_pattern_row_channel_command(p, r, ch, openmpt::module::command_note);
                EXPECT_EQ(note, c.note < 0 ? 0 : c.note + 1) << "pattern " << p << " row " << r << " channel " << ch;
                EXPECT_EQ(mod.get_pattern_row_channel_command(p, r, ch, openmpt::module::command_instrument), c.instrument);
                const int volume = mod.get_pattern_row_channel_command(p, r, ch, openmpt::module::command_volume);
                // An absent volume and a set volume of 0 both read as 0 through this call; the
                // whole-cell comparison against readContent in the next test tells them apart.
                EXPECT_EQ(volume, c.volume < 0 ? 0 : c.volume) << "pattern " << p << " row " << r << " channel " << ch;
                const int param = mod.get_pattern_row_channel_command(p, r, ch, openmpt::module::command_parameter);
                EXPECT_EQ(param, c.param) << "pattern " << p << " row " << r << " channel " << ch;
            }
    }
    EXPECT_GT(albumcheck::xmpSeconds(bytes), 0.0);
}

// The instrument record's bytes for the sound-shaping fields: filter, pan, pitch and filter
// envelopes, random and pitch pan; and the sample's auto-vibrato.
TEST(ModuleWriter, WritesFiltersEnvelopesAndAutoVibrato) {
    it::Module m = smallModule();
    // Only the second instrument and second sample are changed, so the first of each shows what
    // the writer puts down when these features are off.
    it::Instrument& ins = m.instruments[1];
    ins.filterCutoff = 90;
    ins.filterResonance = 0;
    ins.randomPan = 12;
    ins.pitchPanSeparation = -8;
    ins.pitchPanCentre = 48;
    ins.panning.enabled = ins.panning.loop = true;
    ins.panning.loopBegin = 0;
    ins.panning.loopEnd = 2;
    ins.panning.nodes = {{0, 0}, {-32, 300}, {32, 9999}};
    ins.pitch.enabled = ins.pitch.filter = true;
    ins.pitch.nodes = {{32, 0}, {-20, 40}};
    m.samples[1].vibratoSpeed = 20;
    m.samples[1].vibratoDepth = 6;
    m.samples[1].vibratoRate = 40;
    m.samples[1].vibratoType = 1;
    const Bytes b = it::writeModule(m);
    auto le32 = [&](size_t at) { return static_cast<size_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | b[at + 3] << 24); };
    const size_t orders = b[0x20] | b[0x21] << 8;
    // The order list follows the header, then come four-byte offsets, instruments first. Adding 4
    // skips the first instrument's offset.
    const size_t i = le32(0xC0 + orders + 4);
    ASSERT_EQ(std::string(b.begin() + static_cast<long>(i), b.begin() + static_cast<long>(i) + 4), "IMPI");
    EXPECT_EQ(static_cast<std::int8_t>(b[i + 0x16]), -8);
    EXPECT_EQ(b[i + 0x17], 48);
    EXPECT_EQ(b[i + 0x1B], 12);
    // The top bit marks the cutoff as set and the lower seven hold its value, giving 0xDA for 90.
    EXPECT_EQ(b[i + 0x3A], 0x80 | 90);
    EXPECT_EQ(b[i + 0x3B], 0x80);                        // resonance 0 is set, not absent
    const size_t pan = i + 0x182, pitch = i + 0x1D4;
    // Flags (1 enabled, 2 loop), node count, loop begin and end, sustain begin and end, then three
    // bytes a node: a signed value and its tick, low byte first. So -32 at tick 300 is 0xE0, 0x2C,
    // 0x01, and tick 9999 is 0x0F, 0x27.
    EXPECT_EQ(Bytes(b.begin() + static_cast<long>(pan), b.begin() + static_cast<long>(pan) + 15),
              (Bytes{0x03, 3, 0, 2, 0, 0, 0, 0, 0, 0xE0, 0x2C, 0x01, 32, 0x0F, 0x27}));
    // The same layout, with 0x80 in the flags making the pitch envelope a filter envelope; -20 is
    // stored as 0xEC.
    EXPECT_EQ(Bytes(b.begin() + static_cast<long>(pitch), b.begin() + static_cast<long>(pitch) + 12),
              (Bytes{0x81, 2, 0, 0, 0, 0, 32, 0, 0, 0xEC, 40, 0}));
    const size_t unused = le32(0xC0 + orders) + 0x1D4;   // the first instrument has no pitch envelope
    // An envelope that is off is still written with two nodes, value 0 at ticks 0 and 10, and
    // flags of 0.
    EXPECT_EQ(Bytes(b.begin() + static_cast<long>(unused), b.begin() + static_cast<long>(unused) + 12),
              (Bytes{0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 10, 0}));
    // Sample offsets come after the two instrument offsets (8 bytes); 4 more reaches the second
    // sample.
    const size_t smp = le32(0xC0 + orders + 8 + 4);
    EXPECT_EQ(Bytes(b.begin() + static_cast<long>(smp) + 0x4C, b.begin() + static_cast<long>(smp) + 0x50), (Bytes{20, 6, 40, 1}));

    std::ostringstream log;
    openmpt::module mod(b, log);
    EXPECT_EQ(log.str(), "");
    EXPECT_GT(albumcheck::xmpSeconds(b), 0.0);

    // What the album check reads back agrees with what was written.
    const auto content = albumcheck::readContent(b);
    EXPECT_EQ(content.filtered, (std::vector<bool>{false, true}));
    EXPECT_EQ(content.panMoving, (std::vector<bool>{false, true}));
    EXPECT_EQ(content.autoVibrato, (std::vector<bool>{false, true}));
    // The loops index content.patterns by the module's own count, so a mismatch has to stop the
    // test first.
    ASSERT_EQ(content.patterns.size(), m.patterns.size());
    for (size_t p = 0; p < m.patterns.size(); ++p)
        for (int r = 0; r < m.patterns[p].rows; ++r)
            for (int ch = 0; ch < 5; ++ch) {
                const it::Cell& want = m.patterns[p].at(r, ch);
                const auto& got = content.patterns[p][static_cast<size_t>(r)][static_cast<size_t>(ch)];
                EXPECT_EQ((it::Cell{got.note, got.instrument, got.volume, got.command, got.param}), want)
                    << "pattern " << p << " row " << r << " channel " << ch;
            }
}

TEST(ModuleWriter, RefusesMalformedInput) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*spoil)(it::Module&);
    };
    const std::vector<Case> cases = {
        {"order naming a missing pattern", [](it::Module& m) { m.orders.push_back(7); }},
        {"song name too long", [](it::Module& m) { m.songName = std::string(26, 'x'); }},
        {"falling envelope ticks", [](it::Module& m) { m.instruments[0].volume.nodes[2].tick = 1; }},
        {"sustain past the last node", [](it::Module& m) { m.instruments[0].volume.sustainEnd = 4; }},
        {"sample loop outside the data", [](it::Module& m) {
             m.samples[0].loopEnd = static_cast<std::uint32_t>(m.samples[0].data.size() + 1);
         }},
        {"cell naming a missing instrument", [](it::Module& m) { m.patterns[0].at(0, 0).instrument = 3; }},
        {"parameter without a command", [](it::Module& m) { m.patterns[0].at(0, 0) = {-1, 0, -1, 0, 5}; }},
        {"pattern under 32 rows", [](it::Module& m) { m.patterns[0] = it::Pattern(16, 5); }},
        {"global volume over 128", [](it::Module& m) { m.globalVolume = 129; }},
        {"no message", [](it::Module& m) { m.message.clear(); }},
        {"random pan over 64", [](it::Module& m) { m.instruments[0].randomPan = 65; }},
        {"pitch-pan separation over 32", [](it::Module& m) { m.instruments[0].pitchPanSeparation = 33; }},
        {"pan envelope past 32", [](it::Module& m) {
             m.instruments[0].panning.enabled = true;
             // The ticks rise as they should, which leaves the value 33 as the only thing to
             // refuse.
             m.instruments[0].panning.nodes = {{0, 0}, {33, 10}};
         }},
        {"bar shorter than a beat", [](it::Module& m) { m.rowsPerBar = 3; }},
    };
    for (const auto& c : cases) {
        // Each case spoils a fresh copy of a module the tests above write without an exception, so
        // a throw comes from that one change and cases cannot affect each other.
        it::Module m = smallModule();
        c.spoil(m);
        EXPECT_THROW(it::writeModule(m), std::invalid_argument) << c.what;
    }
}

}  // namespace
