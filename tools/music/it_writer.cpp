/*
 * Serialises an it::Module into one growing byte vector. writeModule checks the counts, writes the
 * header and order list, reserves three pointer tables, then appends the message, instruments,
 * sample headers, patterns and finally the sample data. Each block's offset is patched into its
 * table or record once the block's position is known. The record builders check ranges before
 * narrowing values to bytes, and packPattern compresses the cells. A failed check throws, so a
 * caller never receives a partly written file.
 */
#include "it_module.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace it {
namespace {

// Little-endian fields stored as bytes, so the on-disk records below have alignment 1 and
// exactly the sizes the format gives them.
struct Le16 {
    // Byte arrays make the layout independent of the host's byte order. Only the low 16 bits are
    // kept: 0x0214 is stored as 14 02.
    std::uint8_t b[2];
    void set(unsigned v) {
        b[0] = static_cast<std::uint8_t>(v);
        b[1] = static_cast<std::uint8_t>(v >> 8);
    }
};
struct Le32 {
    std::uint8_t b[4];
    void set(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b[i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
};

// Member order is the file layout, since append copies the record as it stands. The fields before
// the two 64-byte channel tables take 64 bytes, which makes 192 or 0xC0 in all.
struct FileHeader {
    char magic[4];
    char songName[26];
    std::uint8_t highlightMinor, highlightMajor;
    Le16 orderCount, instrumentCount, sampleCount, patternCount;
    Le16 createdWith, compatibleWith, flags, special;
    std::uint8_t globalVolume, mixVolume, initialSpeed, initialTempo, separation, pitchWheelDepth;
    Le16 messageLength;
    Le32 messageOffset;
    Le32 reserved;
    std::uint8_t channelPan[64];
    std::uint8_t channelVolume[64];
};
static_assert(sizeof(FileHeader) == 0xC0);

// Six leading bytes, 25 nodes of 3 bytes and one reserved byte make 82. All 25 node slots are
// stored, however few nodeCount says are in use.
struct EnvelopeRecord {
    std::uint8_t flags, nodeCount, loopBegin, loopEnd, sustainBegin, sustainEnd;
    struct Node {
        // Signed, because panning and pitch nodes go down to -32.
        std::int8_t value;
        Le16 tick;
    } nodes[25];
    std::uint8_t reserved;
};
static_assert(sizeof(EnvelopeRecord::Node) == 3);
static_assert(sizeof(EnvelopeRecord) == 82);

struct InstrumentRecord {
    char magic[4];
    char fileName[12];
    std::uint8_t zero, newNoteAction, duplicateCheck, duplicateAction;
    Le16 fadeOut;
    std::int8_t pitchPanSeparation;
    std::uint8_t pitchPanCentre, globalVolume, defaultPan, randomVolume, randomPan;
    Le16 trackerVersion;
    std::uint8_t sampleCount, reserved;
    char name[26];
    std::uint8_t filterCutoff, filterResonance, midiChannel, midiProgram;
    Le16 midiBank;
    // 120 pairs of note and sample number, one pair for each key.
    std::uint8_t keyboard[240];
    EnvelopeRecord volume, panning, pitch;
    std::uint8_t padding[4];
};
static_assert(sizeof(InstrumentRecord) == 554);

// The length and loop fields count frames, not bytes, so they are the same for 8-bit and 16-bit
// storage. dataOffset is filled in last, by writeModule.
struct SampleRecord {
    char magic[4];
    char fileName[12];
    std::uint8_t zero, globalVolume, flags, defaultVolume;
    char name[26];
    std::uint8_t convert, defaultPan;
    Le32 length, loopBegin, loopEnd, c5Speed, sustainBegin, sustainEnd, dataOffset;
    std::uint8_t vibratoSpeed, vibratoDepth, vibratoRate, vibratoType;
};
static_assert(sizeof(SampleRecord) == 80);

struct PatternHeader {
    Le16 packedLength, rows;
    std::uint8_t reserved[4];
};
static_assert(sizeof(PatternHeader) == 8);

[[noreturn]] void fail(const std::string& what) { throw std::invalid_argument(what); }

void require(bool ok, const std::string& what) {
    if (!ok) fail(what);
}

// The name must be shorter than the field, so that at least one zero byte follows it: a 26-byte
// field takes 25 characters. The terminator is not written here; it comes from the record having
// been zeroed beforehand.
void copyName(char* dest, size_t size, const std::string& name, const std::string& what) {
    require(name.size() < size, what + ": name longer than " + std::to_string(size - 1) + " characters");
    for (char c : name) require(c >= 0x20 && c < 0x7F, what + ": name is not printable ASCII");
    std::memcpy(dest, name.data(), name.size());
}

// Copies the object's memory directly, which gives the file layout only for records built from
// single-byte members and Le16 or Le32, where no padding can appear.
template <typename Record>
void append(std::vector<std::uint8_t>& out, const Record& record) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&record);
    out.insert(out.end(), bytes, bytes + sizeof(Record));
}

// Clearing every byte means that reserved fields, name tails and anything a builder leaves unset
// reach the file as 0, so equal modules give equal bytes.
template <typename Record>
Record zeroed() {
    Record r;
    std::memset(&r, 0, sizeof r);
    return r;
}

// Overwrites four bytes that must already be in the vector, low byte first as in Le32.
void patch32(std::vector<std::uint8_t>& out, size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// signedValues selects the range: -32 to 32 for panning and pitch, 0 to 64 for volume. An envelope
// that is disabled but has nodes is still checked and stored, with its enabled bit clear.
EnvelopeRecord envelopeRecord(const Envelope& env, bool signedValues, const std::string& what) {
    auto r = zeroed<EnvelopeRecord>();
    const int lo = signedValues ? -32 : 0;
    const int hi = signedValues ? 32 : 64;
    if (!env.enabled && env.nodes.empty()) {
        // An unused envelope still carries two nodes, which some readers expect.
        const int flat = signedValues ? 0 : 64;
        // The two nodes hold a neutral level, full volume or centre, and their ticks 0 and 10 keep
        // the rising order demanded of real envelopes.
        r.nodeCount = 2;
        r.nodes[0].value = static_cast<std::int8_t>(flat);
        r.nodes[1].value = static_cast<std::int8_t>(flat);
        r.nodes[1].tick.set(10);
        return r;
    }
    const int count = static_cast<int>(env.nodes.size());
    // An enabled envelope without nodes gets past the early return and is refused here.
    require(count >= 2 && count <= 25, what + ": an envelope needs 2 to 25 nodes");
    for (int i = 0; i < count; ++i) {
        const auto& n = env.nodes[static_cast<size_t>(i)];
        require(n.value >= lo && n.value <= hi, what + ": envelope value out of range");
        require(n.tick >= 0 && n.tick <= 9999, what + ": envelope tick out of range");
        // Ticks must rise strictly: 0, 5, 9 passes, while 0, 5, 5 and 3, 5, 9 are refused.
        require(i == 0 ? n.tick == 0 : n.tick > env.nodes[static_cast<size_t>(i) - 1].tick,
                what + ": envelope ticks must start at 0 and rise");
        r.nodes[i].value = static_cast<std::int8_t>(n.value);
        r.nodes[i].tick.set(static_cast<unsigned>(n.tick));
    }
    // Both ends are inclusive node indices, so begin may equal end, but end must stay below count:
    // with 4 nodes the last valid end is 3.
    auto indices = [&](int begin, int end) {
        require(begin >= 0 && begin <= end && end < count, what + ": envelope loop indices out of range");
    };
    if (env.loop) indices(env.loopBegin, env.loopEnd);
    if (env.sustain) indices(env.sustainBegin, env.sustainEnd);
    // An enabled envelope with a sustain loop gives 1 + 4 = 5; filter mode adds the top bit,
    // making 0x85.
    r.flags = static_cast<std::uint8_t>((env.enabled ? 1 : 0) | (env.loop ? 2 : 0) | (env.sustain ? 4 : 0) |
                                        (env.filter ? 0x80 : 0));
    r.nodeCount = static_cast<std::uint8_t>(count);
    r.loopBegin = static_cast<std::uint8_t>(env.loopBegin);
    r.loopEnd = static_cast<std::uint8_t>(env.loopEnd);
    r.sustainBegin = static_cast<std::uint8_t>(env.sustainBegin);
    r.sustainEnd = static_cast<std::uint8_t>(env.sustainEnd);
    return r;
}

// Builds the 554-byte record. sampleCount is the module's total and bounds the keyboard's sample
// numbers, so the samples must be in their final order and number by now.
InstrumentRecord instrumentRecord(const Instrument& ins, int sampleCount) {
    const std::string what = "instrument '" + ins.name + "'";
    auto r = zeroed<InstrumentRecord>();
    std::memcpy(r.magic, "IMPI", 4);
    require(ins.newNoteAction >= 0 && ins.newNoteAction <= 3, what + ": new note action out of range");
    require(ins.duplicateCheck >= 0 && ins.duplicateCheck <= 3, what + ": duplicate check out of range");
    require(ins.duplicateAction >= 0 && ins.duplicateAction <= 2, what + ": duplicate action out of range");
    require(ins.fadeOut >= 0 && ins.fadeOut <= 128, what + ": fade-out out of range");
    require(ins.globalVolume >= 0 && ins.globalVolume <= 128, what + ": global volume out of range");
    require(ins.defaultPan >= -1 && ins.defaultPan <= 64, what + ": default pan out of range");
    require(ins.randomVolume >= 0 && ins.randomVolume <= 100, what + ": random volume out of range");
    require(ins.randomPan >= 0 && ins.randomPan <= 64, what + ": random pan out of range");
    require(ins.pitchPanSeparation >= -32 && ins.pitchPanSeparation <= 32, what + ": pitch-pan separation out of range");
    require(ins.pitchPanCentre >= 0 && ins.pitchPanCentre < 120, what + ": pitch-pan centre out of range");
    require(ins.filterCutoff >= -1 && ins.filterCutoff <= 127, what + ": filter cutoff out of range");
    require(ins.filterResonance >= -1 && ins.filterResonance <= 127, what + ": filter resonance out of range");
    r.newNoteAction = static_cast<std::uint8_t>(ins.newNoteAction);
    r.duplicateCheck = static_cast<std::uint8_t>(ins.duplicateCheck);
    r.duplicateAction = static_cast<std::uint8_t>(ins.duplicateAction);
    r.fadeOut.set(static_cast<unsigned>(ins.fadeOut));
    r.pitchPanSeparation = static_cast<std::int8_t>(ins.pitchPanSeparation);
    r.pitchPanCentre = static_cast<std::uint8_t>(ins.pitchPanCentre);
    r.randomPan = static_cast<std::uint8_t>(ins.randomPan);
    r.globalVolume = static_cast<std::uint8_t>(ins.globalVolume);
    // 0x80 has the top bit set, which marks the default pan as unused; real pans end at 64 and
    // cannot collide with it.
    r.defaultPan = ins.defaultPan < 0 ? 0x80 : static_cast<std::uint8_t>(ins.defaultPan);
    r.randomVolume = static_cast<std::uint8_t>(ins.randomVolume);
    copyName(r.name, sizeof r.name, ins.name, what);
    // The top bit says that the setting is in use, which keeps a cutoff of 0 (stored as 0x80)
    // apart from none (stored as 0). A cutoff of 100 becomes 0xE4.
    r.filterCutoff = ins.filterCutoff < 0 ? 0 : static_cast<std::uint8_t>(0x80 | ins.filterCutoff);
    r.filterResonance = ins.filterResonance < 0 ? 0 : static_cast<std::uint8_t>(0x80 | ins.filterResonance);
    r.midiProgram = 0xFF;
    r.midiBank.set(0xFFFF);
    int used = 0;
    for (int n = 0; n < 120; ++n) {
        const auto& k = ins.keyboard[static_cast<size_t>(n)];
        require(k.note < 120, what + ": keyboard note out of range");
        // Sample numbers are 1-based, so one equal to sampleCount is valid, and 0 leaves the key
        // silent.
        require(k.sample <= sampleCount, what + ": keyboard names a sample that does not exist");
        r.keyboard[2 * n] = k.note;
        r.keyboard[2 * n + 1] = k.sample;
        used = std::max(used, static_cast<int>(k.sample));
    }
    // used is the highest sample number on the keyboard; it stays 0 only when no key has a sample.
    require(used > 0, what + ": keyboard plays no sample");
    r.volume = envelopeRecord(ins.volume, false, what + " volume");
    r.panning = envelopeRecord(ins.panning, true, what + " panning");
    r.pitch = envelopeRecord(ins.pitch, true, what + " pitch");
    return r;
}

// Builds the 80-byte header alone. dataOffset stays 0 until writeModule has placed the sample
// data.
SampleRecord sampleRecord(const Sample& s) {
    const std::string what = "sample '" + s.name + "'";
    auto r = zeroed<SampleRecord>();
    std::memcpy(r.magic, "IMPS", 4);
    require(s.data.size() >= 2, what + ": fewer than 2 frames");
    require(s.globalVolume >= 0 && s.globalVolume <= 64, what + ": global volume out of range");
    require(s.defaultVolume >= 0 && s.defaultVolume <= 64, what + ": default volume out of range");
    require(s.c5Speed > 0 && s.c5Speed <= 9999999, what + ": C-5 speed out of range");
    const auto length = static_cast<std::uint32_t>(s.data.size());
    // The end is exclusive and may equal the length: for 1000 frames a loop of 0 to 1000 passes,
    // while 1000 to 1000 is empty and refused.
    if (s.loop) require(s.loopBegin < s.loopEnd && s.loopEnd <= length, what + ": loop outside the data");
    require(s.vibratoType >= 0 && s.vibratoType <= 3, what + ": vibrato type out of range");
    require(s.vibratoSpeed >= 0 && s.vibratoSpeed <= 64, what + ": vibrato speed out of range");
    require(s.vibratoDepth >= 0 && s.vibratoDepth <= 64, what + ": vibrato depth out of range");
    require(s.vibratoRate >= 0 && s.vibratoRate <= 255, what + ": vibrato rate out of range");
    r.globalVolume = static_cast<std::uint8_t>(s.globalVolume);
    // Bit 0 says that the sample has data. Ping-pong counts only together with a loop; a 16-bit
    // ping-pong loop gives 1 + 2 + 0x10 + 0x40 = 0x53.
    r.flags = static_cast<std::uint8_t>(1 | (s.sixteenBit ? 2 : 0) | (s.loop ? 0x10 : 0) |
                                        (s.loop && s.pingPong ? 0x40 : 0));
    r.defaultVolume = static_cast<std::uint8_t>(s.defaultVolume);
    copyName(r.name, sizeof r.name, s.name, what);
    // Declares the data as signed, which is how appendSampleData writes it.
    r.convert = 0x01;
    r.length.set(length);
    if (s.loop) {
        r.loopBegin.set(s.loopBegin);
        r.loopEnd.set(s.loopEnd);
    }
    r.c5Speed.set(s.c5Speed);
    r.vibratoSpeed = static_cast<std::uint8_t>(s.vibratoSpeed);
    r.vibratoDepth = static_cast<std::uint8_t>(s.vibratoDepth);
    r.vibratoRate = static_cast<std::uint8_t>(s.vibratoRate);
    r.vibratoType = static_cast<std::uint8_t>(s.vibratoType);
    return r;
}

// Writes two bytes a frame, low byte first, or one byte a frame for 8-bit storage. This halving is
// what generate relies on to shrink a module.
void appendSampleData(std::vector<std::uint8_t>& out, const Sample& s) {
    for (std::int16_t v : s.data) {
        if (s.sixteenBit) {
            const auto u = static_cast<std::uint16_t>(v);
            out.push_back(static_cast<std::uint8_t>(u));
            out.push_back(static_cast<std::uint8_t>(u >> 8));
        } else {
            // Round to the nearest 8-bit step, keeping full scale in range.
            const int rounded = std::clamp((static_cast<int>(v) + 128) >> 8, -128, 127);
            // 300 becomes (300 + 128) >> 8 = 1. 32767 would become 128, which a signed byte cannot
            // hold, so the clamp brings it to 127.
            out.push_back(static_cast<std::uint8_t>(static_cast<std::int8_t>(rounded)));
        }
    }
}

// Tests one cell before packing, where the values are narrowed to bytes. Any negative note or
// volume counts as absent.
void checkCell(const Cell& c, int instrumentCount, const std::string& where) {
    const bool noteOk = c.note < 0 || c.note < 120 || c.note == noteOff || c.note == noteCut || c.note == noteFade;
    require(noteOk, where + ": note value out of range");
    require(c.instrument >= 0 && c.instrument <= instrumentCount, where + ": instrument does not exist");
    // 125 to 127 are refused although they lie inside the overall range of 0 to 212.
    const bool volumeOk = c.volume < 0 || c.volume <= 124 || (c.volume >= 128 && c.volume <= 212);
    require(volumeOk, where + ": volume-column value out of range");
    require(c.command >= 0 && c.command <= 26, where + ": command out of range");
    require(c.param >= 0 && c.param <= 255, where + ": parameter out of range");
    // packPattern writes a parameter only along with its command, so a lone one would be lost
    // without notice.
    require(c.command != 0 || c.param == 0, where + ": parameter without a command");
}

}  // namespace

// The sample number is not checked here; instrumentRecord checks it against the module when the
// file is written.
void Instrument::mapAll(int sample) {
    for (int n = 0; n < 120; ++n)
        keyboard[static_cast<size_t>(n)] = {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(sample)};
}

// Each row becomes a run of entries closed by a 0 byte. An entry is a channel byte, a mask byte if
// the mask changed, and then the explicit fields. Rows may number 1 to 200 here, while writeModule
// asks for at least 32.
std::vector<std::uint8_t> packPattern(const Pattern& pattern) {
    require(pattern.channels >= 1 && pattern.channels <= maxChannels, "pattern: channel count out of range");
    require(pattern.rows >= 1 && pattern.rows <= 200, "pattern: row count out of range");
    require(pattern.cells.size() == static_cast<size_t>(pattern.rows) * pattern.channels,
            "pattern: cell count does not match rows and channels");

    // What was last written explicitly on each channel within this pattern; a field may be
    // repeated with its "same as last" bit only after an explicit write.
    struct Field {
        bool written = false;
        int value = 0;
    };
    struct Memory {
        // No real mask is negative, so the first entry on a channel is bound to write its mask.
        int mask = -1;
        Field note, instrument, volume, command;   // command holds command << 8 | param
    };
    // Starts afresh with every call, so no pattern depends on which one was played before it.
    std::array<Memory, maxChannels> memory{};

    std::vector<std::uint8_t> out;
    for (int row = 0; row < pattern.rows; ++row) {
        for (int ch = 0; ch < pattern.channels; ++ch) {
            const Cell& c = pattern.at(row, ch);
            // An empty cell takes no bytes and leaves the channel's memory as it was, so a later
            // cell can still repeat values from before the gap.
            if (c.empty()) continue;
            Memory& m = memory[static_cast<size_t>(ch)];
            int mask = 0;
            // Gathered apart, because the mask comes first in the stream but is known only after
            // all four fields have been looked at.
            std::vector<std::uint8_t> fields;
            // Writes a field explicitly, or only its "same as last" bit when it repeats.
            auto field = [&](bool present, Field& last, int value, int explicitBit, int bytes) {
                if (!present) return;
                if (last.written && last.value == value) {
                    // The repeat bits sit four places above the explicit ones: 0x01 for a note
                    // becomes 0x10, and 0x08 for a command becomes 0x80.
                    mask |= explicitBit << 4;
                    return;
                }
                mask |= explicitBit;
                // The command comes before its parameter: command 1 with parameter 6 is held as
                // 0x0106 and written as 01 06.
                if (bytes == 2) fields.push_back(static_cast<std::uint8_t>(value >> 8));
                fields.push_back(static_cast<std::uint8_t>(value));
                last = {true, value};
            };
            // The order of these calls fixes the order of the bytes, which a reader takes as note,
            // instrument, volume, command.
            field(c.note >= 0, m.note, c.note, 0x01, 1);
            field(c.instrument > 0, m.instrument, c.instrument, 0x02, 1);
            field(c.volume >= 0, m.volume, c.volume, 0x04, 1);
            field(c.command > 0, m.command, c.command << 8 | c.param, 0x08, 2);
            // Without the top bit on the channel byte, a reader reuses that channel's last mask.
            // Note 60 on instrument 1, three rows running on the first channel, packs as 81 03 3C
            // 01, then 81 30, then 01.
            if (mask == m.mask) {
                out.push_back(static_cast<std::uint8_t>(ch + 1));
            } else {
                out.push_back(static_cast<std::uint8_t>((ch + 1) | 0x80));
                out.push_back(static_cast<std::uint8_t>(mask));
                m.mask = mask;
            }
            out.insert(out.end(), fields.begin(), fields.end());
        }
        // Written for empty rows too, so 64 empty rows take 64 bytes. Channel bytes start at 1 and
        // cannot be mistaken for it.
        out.push_back(0);
    }
    return out;
}

// Counts and global fields are checked before any bytes are laid down; instruments, samples and
// patterns are checked as each is reached.
std::vector<std::uint8_t> writeModule(const Module& module) {
    // Counts the closing 0xFF as an order, so 255 real orders give 256.
    const int orderCount = static_cast<int>(module.orders.size()) + 1;
    const int instrumentCount = static_cast<int>(module.instruments.size());
    const int sampleCount = static_cast<int>(module.samples.size());
    const int patternCount = static_cast<int>(module.patterns.size());
    require(orderCount >= 2 && orderCount <= 256, "module: 1 to 255 orders needed");
    require(instrumentCount >= 1 && instrumentCount <= 99, "module: 1 to 99 instruments needed");
    require(sampleCount >= 1 && sampleCount <= 99, "module: 1 to 99 samples needed");
    require(patternCount >= 1 && patternCount <= 200, "module: 1 to 200 patterns needed");
    require(module.channels >= 1 && module.channels <= maxChannels, "module: channel count out of range");
    require(module.globalVolume >= 0 && module.globalVolume <= 128, "module: global volume out of range");
    require(module.mixVolume >= 0 && module.mixVolume <= 128, "module: mix volume out of range");
    require(module.initialSpeed >= 1 && module.initialSpeed <= 255, "module: speed out of range");
    require(module.initialTempo >= 32 && module.initialTempo <= 255, "module: tempo out of range");
    // With at most 200 patterns an order is at most 199, so it fits a byte and cannot look like
    // the 0xFF end marker.
    for (int o : module.orders) require(o >= 0 && o < patternCount, "module: order names a missing pattern");

    // Each newline becomes one carriage return, so the conversion leaves the length unchanged.
    std::string message;
    for (char c : module.message) {
        require(c == '\n' || (c >= 0x20 && c < 0x7F), "module: message is not printable ASCII");
        message.push_back(c == '\n' ? '\r' : c);
    }
    require(!message.empty() && message.size() < 8000, "module: the message must hold 1 to 7999 characters");

    auto header = zeroed<FileHeader>();
    std::memcpy(header.magic, "IMPM", 4);
    copyName(header.songName, sizeof header.songName, module.songName, "song");
    require(module.rowsPerBeat >= 1 && module.rowsPerBar >= module.rowsPerBeat && module.rowsPerBar <= 255,
            "module: row highlights out of range");
    header.highlightMinor = static_cast<std::uint8_t>(module.rowsPerBeat);
    header.highlightMajor = static_cast<std::uint8_t>(module.rowsPerBar);
    header.orderCount.set(static_cast<unsigned>(orderCount));
    header.instrumentCount.set(static_cast<unsigned>(instrumentCount));
    header.sampleCount.set(static_cast<unsigned>(sampleCount));
    header.patternCount.set(static_cast<unsigned>(patternCount));
    header.createdWith.set(0x0214);
    header.compatibleWith.set(0x0214);
    header.flags.set(0x0001 | 0x0004 | 0x0008);   // stereo, instruments, linear slides
    // The edit history bit obliges the file to carry an entry count after the pointer tables,
    // which is why two zero bytes are written there.
    header.special.set(0x0001 | 0x0002 | 0x0004); // message, edit history (empty), highlights
    header.globalVolume = static_cast<std::uint8_t>(module.globalVolume);
    header.mixVolume = static_cast<std::uint8_t>(module.mixVolume);
    header.initialSpeed = static_cast<std::uint8_t>(module.initialSpeed);
    header.initialTempo = static_cast<std::uint8_t>(module.initialTempo);
    header.separation = 128;
    // The extra one is the zero byte that closes the text.
    header.messageLength.set(static_cast<unsigned>(message.size() + 1));
    for (int ch = 0; ch < maxChannels; ++ch) {
        const int pan = module.channelPan[static_cast<size_t>(ch)];
        if (ch < module.channels) {
            require(pan >= 0 && pan <= 64, "module: channel pan out of range");
            header.channelPan[ch] = static_cast<std::uint8_t>(pan);
        } else {
            // 32 is the centre and 128 marks the channel as disabled.
            header.channelPan[ch] = 32 | 128;
        }
        header.channelVolume[ch] = 64;
    }

    std::vector<std::uint8_t> out;
    append(out, header);
    for (int o : module.orders) out.push_back(static_cast<std::uint8_t>(o));
    out.push_back(0xFF);
    // The tables follow one another, 4 bytes an entry. With 3 orders, 2 instruments and 5 samples
    // they start at 192 + 4 = 196, then 204, then 224.
    const size_t instrumentPointers = out.size();
    const size_t samplePointers = instrumentPointers + 4 * static_cast<size_t>(instrumentCount);
    const size_t patternPointers = samplePointers + 4 * static_cast<size_t>(sampleCount);
    // Reserves the tables as zeros, since the offsets are not known yet. Everything appended from
    // here on lies behind them, so the positions above stay valid.
    out.resize(patternPointers + 4 * static_cast<size_t>(patternCount), 0);
    out.push_back(0);  // edit history: no entries
    out.push_back(0);

    // The header has already been copied into out, so the offset must be patched there; setting it
    // in the local header would have no effect.
    patch32(out, offsetof(FileHeader, messageOffset), static_cast<std::uint32_t>(out.size()));
    out.insert(out.end(), message.begin(), message.end());
    out.push_back(0);

    for (int i = 0; i < instrumentCount; ++i) {
        patch32(out, instrumentPointers + 4 * static_cast<size_t>(i), static_cast<std::uint32_t>(out.size()));
        append(out, instrumentRecord(module.instruments[static_cast<size_t>(i)], sampleCount));
    }
    // Remembers where each sample header lies, because its data offset is known only after all the
    // patterns are written.
    std::vector<size_t> sampleRecords;
    for (int i = 0; i < sampleCount; ++i) {
        patch32(out, samplePointers + 4 * static_cast<size_t>(i), static_cast<std::uint32_t>(out.size()));
        sampleRecords.push_back(out.size());
        append(out, sampleRecord(module.samples[static_cast<size_t>(i)]));
    }
    for (int i = 0; i < patternCount; ++i) {
        const Pattern& p = module.patterns[static_cast<size_t>(i)];
        const std::string where = "pattern " + std::to_string(i);
        require(p.rows >= 32 && p.rows <= 200, where + ": 32 to 200 rows needed");
        // A pattern may use fewer channels than the module, but not more, as the header marks the
        // rest disabled.
        require(p.channels <= module.channels, where + ": uses channels the module does not enable");
        for (int r = 0; r < p.rows; ++r)
            for (int ch = 0; ch < p.channels; ++ch)
                checkCell(p.at(r, ch), instrumentCount, where + " row " + std::to_string(r) + " channel " +
                                                            std::to_string(ch + 1));
        const auto packed = packPattern(p);
        // The packed length has a 16-bit field. Counting the 8-byte header as well limits the
        // packed data to 65527 bytes.
        require(packed.size() + sizeof(PatternHeader) < 65536, where + ": packed data too long");
        patch32(out, patternPointers + 4 * static_cast<size_t>(i), static_cast<std::uint32_t>(out.size()));
        auto ph = zeroed<PatternHeader>();
        ph.packedLength.set(static_cast<unsigned>(packed.size()));
        ph.rows.set(static_cast<unsigned>(p.rows));
        append(out, ph);
        out.insert(out.end(), packed.begin(), packed.end());
    }
    // Sample data goes last, in the same order as the headers, and each header receives the
    // position at which its own data starts.
    for (int i = 0; i < sampleCount; ++i) {
        patch32(out, sampleRecords[static_cast<size_t>(i)] + offsetof(SampleRecord, dataOffset),
                static_cast<std::uint32_t>(out.size()));
        appendSampleData(out, module.samples[static_cast<size_t>(i)]);
    }
    return out;
}

}  // namespace it
