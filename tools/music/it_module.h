#pragma once
// An Impulse Tracker 2.14 module held in memory, and the writer that turns it into the bytes of
// an .it file. Only what Orvanta's modules use is modelled: stereo, instrument mode, linear
// slides, mono uncompressed 8/16-bit samples, packed patterns and a song message.
//
// The writer validates what it is given and throws std::invalid_argument with the offending
// item's name when a field is out of the range the format (or a common player) accepts.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace it {

constexpr int maxChannels = 64;

// The sizes an Orvanta module file may have. The upper bound leaves each track room for a
// drum kit whose cymbals ring on their own samples (about 37 kB of 8-bit noise) beside its
// 16-bit instruments.
constexpr size_t smallestModuleBytes = 51857;
constexpr size_t largestModuleBytes = 131072;
constexpr int noteOff = 255;
constexpr int noteCut = 254;
constexpr int noteFade = 246;

// One pattern cell. A field that is absent is not written; note 0 is C-0, so absence of a note
// is -1.
struct Cell {
    int note = -1;        // 0..119, or noteOff / noteCut / noteFade
    int instrument = 0;   // 1..99, 0 none
    int volume = -1;      // volume-column byte 0..212, -1 none
    int command = 0;      // effect letter minus 64 (A = 1), 0 none
    int param = 0;        // effect parameter; must be 0 when command is 0

    bool empty() const { return note < 0 && instrument == 0 && volume < 0 && command == 0; }
    bool operator==(const Cell&) const = default;
};

struct Pattern {
    int rows = 64;                 // 32..200
    int channels = 0;              // cells per row
    std::vector<Cell> cells;       // row-major, rows * channels

    Pattern(int rowCount, int channelCount)
        : rows(rowCount), channels(channelCount), cells(static_cast<size_t>(rowCount) * channelCount) {}
    Cell& at(int row, int channel) { return cells[static_cast<size_t>(row) * channels + channel]; }
    const Cell& at(int row, int channel) const { return cells[static_cast<size_t>(row) * channels + channel]; }
    bool operator==(const Pattern&) const = default;
};

struct EnvelopeNode {
    int value = 0;     // volume 0..64; pan and pitch -32..32
    int tick = 0;      // 0..9999, rising
};

struct Envelope {
    bool enabled = false;
    bool loop = false;
    bool sustain = false;
    bool filter = false;              // pitch envelope drives the filter instead
    int loopBegin = 0, loopEnd = 0;   // node indices
    int sustainBegin = 0, sustainEnd = 0;
    std::vector<EnvelopeNode> nodes;  // 2..25 when enabled
};

struct Sample {
    std::string name;                  // up to 25 characters
    std::vector<std::int16_t> data;    // full-scale 16-bit values; stored 8-bit when !sixteenBit
    bool sixteenBit = true;
    int globalVolume = 64;             // 0..64
    int defaultVolume = 64;            // 0..64
    std::uint32_t c5Speed = 8363;      // Hz that note C-5 plays the data at
    bool loop = false;
    bool pingPong = false;
    std::uint32_t loopBegin = 0, loopEnd = 0;  // frames, end exclusive
    int vibratoSpeed = 0, vibratoDepth = 0, vibratoRate = 0, vibratoType = 0;
};

struct KeyMapEntry {
    std::uint8_t note = 0;     // note actually played
    std::uint8_t sample = 0;   // 1-based sample number, 0 none
};

struct Instrument {
    std::string name;           // up to 25 characters
    int newNoteAction = 0;      // 0 cut, 1 continue, 2 note off, 3 note fade
    int duplicateCheck = 0;
    int duplicateAction = 0;
    int fadeOut = 0;            // 0..128
    int globalVolume = 128;     // 0..128
    int defaultPan = -1;        // 0..64, -1 none
    int randomVolume = 0;       // percent
    int randomPan = 0;          // 0..64: each note's pan varies by up to this much
    int pitchPanSeparation = 0; // -32..32: notes above pitchPanCentre pan right when positive
    int pitchPanCentre = 60;    // note 0..119
    int filterCutoff = -1;      // 0..127, -1 off
    int filterResonance = -1;   // 0..127, -1 off
    std::array<KeyMapEntry, 120> keyboard{};
    Envelope volume, panning, pitch;

    // Every note plays itself on `sample`.
    void mapAll(int sample);
};

struct Module {
    std::string songName;        // up to 25 characters
    std::string message;         // lines separated by '\n'; written with CR line ends
    int initialSpeed = 6;
    int initialTempo = 125;
    int globalVolume = 128;      // 0..128
    int mixVolume = 48;          // 0..128
    int rowsPerBeat = 4;         // the row highlights, which readers take as the metre
    int rowsPerBar = 16;
    int channels = 0;            // channels in use; the rest are written disabled
    std::array<int, maxChannels> channelPan{};  // 0..64 for the channels in use
    std::vector<int> orders;     // pattern indices, without the terminating 0xFF
    std::vector<Instrument> instruments;
    std::vector<Sample> samples;
    std::vector<Pattern> patterns;
};

// The packed form of one pattern's cells (without the 8-byte pattern header).
std::vector<std::uint8_t> packPattern(const Pattern& pattern);

// The whole .it file.
std::vector<std::uint8_t> writeModule(const Module& module);

}  // namespace it
