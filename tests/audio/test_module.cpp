/*
 * Builds a small Impulse Tracker (IT) module in memory from a spec, so that tests can play known
 * notes without asset files. The writers all append to one growing byte buffer, whose size at any
 * moment is therefore the file offset of whatever comes next. Pointers are first written as zeros,
 * then patched when the block they refer to is about to be appended, so the order of the calls
 * fixes the file's layout. Size checks after the fixed-size blocks throw if a field has been added
 * or dropped.
 */
#include "test_module.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <numbers>
#include <stdexcept>

namespace {

constexpr int sampleFrames = 64;        // one cycle of the looping sample
constexpr int channelCount = 3;
constexpr int channelPan[channelCount] = {0, 64, 32};
// 64 bytes of fixed fields, then 64 channel pans and 64 channel volumes.
constexpr std::size_t headerSize = 192;
constexpr std::size_t instrumentSize = 554;
constexpr std::size_t sampleHeaderSize = 80;

class Bytes {
public:
    std::vector<std::uint8_t> data;

    std::size_t size() const { return data.size(); }
    void u8(int v) { data.push_back(static_cast<std::uint8_t>(v)); }
    // Low byte first, so 0x0214 is stored as 14 02; bits above the sixteenth are dropped.
    void u16(int v) {
        u8(v & 0xFF);
        u8((v >> 8) & 0xFF);
    }
    void u32(std::uint32_t v) {
        u16(static_cast<int>(v & 0xFFFF));
        u16(static_cast<int>(v >> 16));
    }
    // Fills exactly `width` bytes: short text is padded with zeros, long text is cut, and text
    // that fills the field gets no terminator.
    void text(const char* s, std::size_t width) {
        const std::size_t n = std::strlen(s);
        for (std::size_t i = 0; i < width; ++i) u8(i < n ? s[i] : 0);
    }
    void zeros(std::size_t n) { data.insert(data.end(), n, 0); }
    // Overwrites four bytes in place, low byte first; they must already have been written.
    void patch32(std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) data[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
};

// Takes 82 bytes whatever the value: 6 of header, 25 nodes of 3 bytes and a closing byte. The two
// nodes in use sit at ticks 0 and 10.
void writeEnvelopeOff(Bytes& b, int value) {
    b.u8(0);   // off
    b.u8(2);   // two nodes
    b.zeros(4);
    for (int node = 0; node < 25; ++node) {
        b.u8(node < 2 ? value : 0);
        b.u16(node == 1 ? 10 : 0);
    }
    b.u8(0);
}

void writeInstrument(Bytes& b) {
    const std::size_t start = b.size();
    b.text("IMPI", 4);
    b.zeros(12);
    b.u8(0);
    b.u8(0);     // NNA cut
    b.u8(0);     // no duplicate check
    b.u8(0);
    b.u16(64);   // fade-out
    b.u8(0);     // pitch-pan separation
    b.u8(60);    // pitch-pan centre
    b.u8(128);   // global volume
    b.u8(0x80);  // no default pan: the channel's pan stands
    b.u8(0);
    b.u8(0);
    b.u16(0);
    b.u8(1);     // one sample
    b.u8(0);
    b.text("tone", 26);
    b.u8(0);     // filter off
    b.u8(0);
    b.u8(0);
    b.u8(0xFF);
    b.u16(0xFFFF);
    // Each note maps to itself on sample 1, so nothing is transposed.
    for (int note = 0; note < 120; ++note) {
        b.u8(note);
        b.u8(1);
    }
    writeEnvelopeOff(b, 64);
    writeEnvelopeOff(b, 0);
    writeEnvelopeOff(b, 0);
    b.zeros(4);
    if (b.size() - start != instrumentSize) throw std::logic_error("instrument size");
}

// Returns the offset of the sample-data pointer, patched once the data's place is known.
std::size_t writeSampleHeader(Bytes& b) {
    const std::size_t start = b.size();
    b.text("IMPS", 4);
    b.zeros(12);
    b.u8(0);
    b.u8(64);             // global volume
    b.u8(0x01 | 0x02 | 0x10);  // data present, 16-bit, looped
    b.u8(64);             // default volume
    b.text("cycle", 26);
    b.u8(0x01);           // signed PCM
    b.u8(32);             // default pan unused (bit 7 clear)
    b.u32(sampleFrames);
    b.u32(0);
    b.u32(sampleFrames);
    b.u32(sampleFrames * 440);  // note 60 plays the cycle at 440 Hz
    b.u32(0);
    b.u32(0);
    const std::size_t pointerAt = b.size();
    b.u32(0);
    b.zeros(4);
    if (b.size() - start != sampleHeaderSize) throw std::logic_error("sample header size");
    return pointerAt;
}

// Rows in the spec count through the whole song: with 64 rows to a pattern, row 70 lands in
// pattern 1, row 6. A note past the last pattern matches none and is left out.
void writePattern(Bytes& b, const TestModuleSpec& spec, int pattern) {
    std::multimap<int, TestNote> byRow;
    for (const TestNote& n : spec.notes) {
        if (n.row / spec.rowsPerPattern == pattern) byRow.emplace(n.row % spec.rowsPerPattern, n);
    }
    Bytes packed;
    for (int row = 0; row < spec.rowsPerPattern; ++row) {
        auto [first, last] = byRow.equal_range(row);
        for (auto it = first; it != last; ++it) {
            const TestNote& n = it->second;
            if (n.channel < 0 || n.channel >= channelCount) throw std::invalid_argument("channel");
            // Channels are stored from one because a zero byte ends the row. Bit 7 announces a
            // mask byte, so channel 2 gives 0x83.
            packed.u8((n.channel + 1) | 0x80);
            if (n.note == TestModuleSpec::noteCut) {
                packed.u8(0x01);
                packed.u8(n.note);
            } else {
                // The mask promises note, instrument and volume, in that order; the bytes after it
                // must match or the reader loses its place.
                packed.u8(0x01 | 0x02 | 0x04);
                packed.u8(n.note);
                packed.u8(1);
                packed.u8(std::clamp(n.volume, 0, 64));
            }
        }
        packed.u8(0);
    }
    // The length covers the packed rows only, not this 8-byte header.
    b.u16(static_cast<int>(packed.size()));
    b.u16(spec.rowsPerPattern);
    b.zeros(4);
    b.data.insert(b.data.end(), packed.data.begin(), packed.data.end());
}

void writeSampleData(Bytes& b, TestModuleSpec::Wave wave) {
    for (int i = 0; i < sampleFrames; ++i) {
        double v = 0.0;
        if (wave == TestModuleSpec::Wave::Sine)
            v = std::sin(2.0 * std::numbers::pi * i / sampleFrames);
        else
            v = i < sampleFrames / 2 ? 1.0 : -1.0;
        // The mask keeps the two's complement bits: -32767 becomes 0x8001.
        b.u16(static_cast<int>(std::lround(v * 32767.0)) & 0xFFFF);
    }
}

}  // namespace

std::vector<std::uint8_t> makeTestModule(const TestModuleSpec& spec) {
    if (spec.patterns < 1 || spec.patterns > 199 || spec.rowsPerPattern < 32 ||
        spec.rowsPerPattern > 200)
        throw std::invalid_argument("pattern layout");
    // One entry more than the patterns, for the 0xFF that ends the order list.
    const int orderCount = spec.patterns + 1;

    Bytes b;
    b.text("IMPM", 4);
    b.text("orvanta test", 26);
    b.u8(4);
    b.u8(16);
    b.u16(orderCount);
    b.u16(1);
    b.u16(1);
    b.u16(spec.patterns);
    b.u16(0x0214);
    b.u16(0x0214);
    b.u16(0x000D);   // stereo, instruments, linear slides
    b.u16(0x0006);   // edit history (empty) and highlights follow
    b.u8(128);       // global volume
    b.u8(spec.mixVolume);
    b.u8(spec.speed);
    b.u8(spec.tempo);
    b.u8(128);       // pan separation
    b.u8(0);
    b.u16(0);        // no message
    b.u32(0);
    b.u32(0);
    // Bit 7 switches off the channels beyond the three in use.
    for (int ch = 0; ch < 64; ++ch) b.u8(ch < channelCount ? channelPan[ch] : 32 | 128);
    for (int ch = 0; ch < 64; ++ch) b.u8(64);
    if (b.size() != headerSize) throw std::logic_error("header size");

    for (int p = 0; p < spec.patterns; ++p) b.u8(p);
    b.u8(0xFF);

    // With one pattern the order list takes 2 bytes, so this pointer sits at offset 194 and the
    // instrument itself starts at 208.
    const std::size_t instrumentPointer = b.size();
    b.u32(0);
    const std::size_t samplePointer = b.size();
    b.u32(0);
    const std::size_t patternPointers = b.size();
    for (int p = 0; p < spec.patterns; ++p) b.u32(0);
    b.u16(0);  // edit history entries

    b.patch32(instrumentPointer, static_cast<std::uint32_t>(b.size()));
    writeInstrument(b);
    b.patch32(samplePointer, static_cast<std::uint32_t>(b.size()));
    const std::size_t dataPointer = writeSampleHeader(b);
    for (int p = 0; p < spec.patterns; ++p) {
        b.patch32(patternPointers + 4 * p, static_cast<std::uint32_t>(b.size()));
        writePattern(b, spec, p);
    }
    b.patch32(dataPointer, static_cast<std::uint32_t>(b.size()));
    writeSampleData(b, spec.wave);
    return b.data;
}

// The single note on row 0 is never cut, and its sample loops, so it sounds on through any later
// patterns.
TestModuleSpec sustainedTone(int patterns, int channel) {
    TestModuleSpec spec;
    spec.patterns = patterns;
    spec.notes.push_back({0, channel, 60, 64});
    return spec;
}
