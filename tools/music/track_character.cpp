/*
 * Parses the bytes of an Impulse Tracker module and combines what it finds with rendered audio to
 * judge a track. Control runs from characterOf: it calls readContent, scans the patterns named by
 * the order list for commands, measures the given mix, then renders the module twice more to set
 * the lead against the rest. Loudness and band energies are lists of 100 ms steps, so bars are
 * turned into step ranges before they are summed. The floor checks come last because they read the
 * finished figures. Unreadable bytes throw, while a missed floor is just a line of text in the
 * result.
 */
#include "track_character.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace albumcheck {
namespace {

// Commands are stored as 1 for A up to 26 for Z, so subtracting 64 from the capital letter gives
// the stored number: H is 8.
constexpr int commandH = 'H' - 64, commandG = 'G' - 64, commandS = 'S' - 64;

// Bounds-checked little-endian access to the file. The wider reads go through u8, so a bad offset
// throws instead of reading past the end. It keeps a reference, so the vector must outlive the
// reader.
class Reader {
public:
    explicit Reader(const std::vector<std::uint8_t>& b) : b_(b) {}
    unsigned u8(size_t at) const {
        if (at >= b_.size()) throw std::runtime_error("module cut short at byte " + std::to_string(at));
        return b_[at];
    }
    // Low byte first: 0x34 followed by 0x12 reads as 0x1234.
    unsigned u16(size_t at) const { return u8(at) | u8(at + 1) << 8; }
    std::uint32_t u32(size_t at) const { return u16(at) | static_cast<std::uint32_t>(u16(at + 2)) << 16; }
    // Stops at the first zero byte or after `size` characters, since a name that fills its field
    // has no terminator.
    std::string text(size_t at, size_t size) const {
        std::string s;
        for (size_t i = 0; i < size && u8(at + i) != 0; ++i) s.push_back(static_cast<char>(u8(at + i)));
        return s;
    }

private:
    const std::vector<std::uint8_t>& b_;
};

// Offsets inside the instrument and sample records.
constexpr size_t insPitchPan = 0x16, insDefaultPan = 0x19, insRandomPan = 0x1B, insName = 0x20, insCutoff = 0x3A, insKeyboard = 0x40;
constexpr size_t insPanEnvelope = 0x182, insPitchEnvelope = 0x1D4;
constexpr size_t smpFlags = 0x12, smpConvert = 0x2E, smpLength = 0x30, smpLoopBegin = 0x34, smpLoopEnd = 0x38,
                 smpC5Speed = 0x3C, smpData = 0x48, smpVibratoDepth = 0x4D;

// Decodes one sample record to floats. When the early return is taken, `data` stays empty but the
// speed and loop fields are still filled in.
Content::Sample readSample(const Reader& r, size_t at) {
    Content::Sample s;
    const unsigned flags = r.u8(at + smpFlags);
    const std::uint32_t length = r.u32(at + smpLength);
    s.c5Speed = r.u32(at + smpC5Speed);
    s.loop = (flags & 0x10) != 0;
    s.loopBegin = r.u32(at + smpLoopBegin);
    s.loopEnd = r.u32(at + smpLoopEnd);
    if (!(flags & 1) || (flags & 0x0C) || length == 0) return s;   // no data, stereo or compressed
    const bool wide = flags & 2, isSigned = r.u8(at + smpConvert) & 1;
    const size_t data = r.u32(at + smpData);
    r.u8(data + length * (wide ? 2 : 1) - 1);   // the whole of it is in the file
    s.data.resize(length);
    for (size_t i = 0; i < length; ++i) {
        int v = wide ? static_cast<int>(r.u16(data + 2 * i)) : static_cast<int>(r.u8(data + i));
        const int half = wide ? 0x8000 : 0x80;
        // Signed data is two's complement, so 8-bit 0xFF becomes 255 - 256 = -1. Unsigned data is
        // centred on half, so 0x80 becomes 0. Dividing by half then gives -1 up to just under 1.
        v = isSigned ? (v >= half ? v - 2 * half : v) : v - half;
        s.data[i] = static_cast<float>(v) / static_cast<float>(half);
    }
    // loopEnd is exclusive and may equal the length. An empty, reversed or overlong loop is
    // switched off rather than clipped.
    if (s.loopEnd > length || s.loopBegin >= s.loopEnd) s.loop = false;
    return s;
}

// Unpacks one pattern into [row][channel]. The packed form leaves out whatever repeats, so a mask
// and the last values are remembered per channel across rows. Rows the data never reaches keep
// default cells.
std::vector<std::vector<Content::Cell>> unpack(const Reader& r, size_t at, int channels) {
    const unsigned length = r.u16(at), rows = r.u16(at + 2);
    std::vector<std::vector<Content::Cell>> out(rows, std::vector<Content::Cell>(static_cast<size_t>(channels)));
    // Sized for the 64 channels the format can address, not for `channels`, because an entry may
    // name a channel beyond those kept.
    std::vector<unsigned> masks(64, 0);
    std::vector<Content::Cell> last(64);
    // The header is 8 bytes; the length read from it counts the packed data after it.
    size_t p = at + 8;
    const size_t end = p + length;
    for (unsigned row = 0; row < rows && p < end;) {
        const unsigned what = r.u8(p++);
        // A zero byte closes the row; any other value starts a channel entry.
        if (what == 0) {
            ++row;
            continue;
        }
        // The channel is 1-based in the low bits: 0x83 gives (131 - 1) & 63 = 2. The top bit says
        // that a new mask byte follows; without it the channel's previous mask applies again.
        const size_t ch = (what - 1) & 63;
        if (what & 0x80) masks[ch] = r.u8(p++);
        const unsigned m = masks[ch];
        Content::Cell c;
        Content::Cell& l = last[ch];
        // The low four mask bits mean a new value follows in the stream. They must be read in this
        // order, and stored in `last` so later rows can recall them.
        if (m & 1) l.note = static_cast<int>(r.u8(p++));
        if (m & 2) l.instrument = static_cast<int>(r.u8(p++));
        if (m & 4) l.volume = static_cast<int>(r.u8(p++));
        if (m & 8) {
            l.command = static_cast<int>(r.u8(p++));
            l.param = static_cast<int>(r.u8(p++));
        }
        // The high four bits recall the last value without reading a byte. Testing 0x11 covers
        // both cases, because a freshly read note is already in `l`.
        if (m & 0x11) c.note = l.note;
        if (m & 0x22) c.instrument = l.instrument;
        if (m & 0x44) c.volume = l.volume;
        if (m & 0x88) {
            c.command = l.command;
            c.param = l.param;
        }
        // An entry beyond the kept channels is dropped only here, after its bytes have been
        // consumed; skipping it sooner would leave `p` in the middle of an entry.
        if (ch < static_cast<size_t>(channels)) out[row][ch] = c;
    }
    return out;
}

double dbRatio(double a, double b) { return a > 0 && b > 0 ? 10 * std::log10(a / b) : (a > 0 ? 99.0 : -99.0); }

// Energy of each 100 ms step of interleaved stereo through `filters` (the same chain on both
// channels), channels summed.
template <typename Chain>
std::vector<double> bandSteps(const std::vector<float>& stereo, Chain chain) {
    // Filters carry state from sample to sample, so each side needs its own copy of the chain.
    auto left = chain, right = chain;
    const size_t step = rate / 10;
    std::vector<double> out;
    double acc = 0;
    for (size_t i = 0; i < stereo.size() / 2; ++i) {
        double l = stereo[2 * i], r = stereo[2 * i + 1];
        for (auto& f : left) l = f.run(l);
        for (auto& f : right) r = f.run(r);
        acc += l * l + r * r;
        // Energy is pushed only when a step is full; a remainder under 100 ms at the end is
        // dropped.
        if ((i + 1) % step == 0) {
            out.push_back(acc);
            acc = 0;
        }
    }
    return out;
}

// Sums the half-open range [from, to), clipped to the vector, so a passage running past the end
// adds what exists and one starting beyond it gives 0.
double sum(const std::vector<double>& v, size_t from, size_t to) {
    double s = 0;
    for (size_t i = from; i < std::min(to, v.size()); ++i) s += v[i];
    return s;
}

// Silence maps to -200, well under the -70 gate, which avoids taking the logarithm of zero.
double lufsOf(double meanSquare) { return meanSquare > 0 ? -0.691 + 10 * std::log10(meanSquare) : -200.0; }

}  // namespace

// Reads the header first, since its counts locate the tables, then samples before instruments,
// because an instrument's auto-vibrato is looked up from its samples.
Content readContent(const std::vector<std::uint8_t>& module) {
    const Reader r(module);
    if (r.text(0, 4) != "IMPM") throw std::runtime_error("not an IT module");
    Content c;
    const unsigned orders = r.u16(0x20), instruments = r.u16(0x22), samples = r.u16(0x24), patterns = r.u16(0x26);
    // Zero is raised to 1 here and for the bar; a bar of no rows would last no time and the bar
    // count would divide by it.
    c.rowsPerBeat = static_cast<int>(std::max(1u, r.u8(0x1E)));
    c.rowsPerBar = static_cast<int>(std::max(1u, r.u8(0x1F)));
    c.speed = static_cast<int>(r.u8(0x32));
    c.tempo = static_cast<int>(r.u8(0x33));
    // The top bit marks a disabled channel. The count runs to the highest enabled one, so with
    // channels 0 and 5 enabled it is 6, and disabled ones between keep their index.
    for (int ch = 0; ch < 64; ++ch)
        if (!(r.u8(0x40 + static_cast<size_t>(ch)) & 0x80)) c.channels = ch + 1;
    for (int ch = 0; ch < c.channels; ++ch) c.channelPan.push_back(static_cast<int>(r.u8(0x40 + static_cast<size_t>(ch)) & 0x7F));
    for (unsigned i = 0; i < orders; ++i) {
        const unsigned o = r.u8(0xC0 + i);
        // Patterns are numbered below 200; higher entries are markers, such as 254 for skip and
        // 255 for end.
        if (o < 200) c.orders.push_back(static_cast<int>(o));
    }
    // Three tables of 4-byte file offsets follow the orders directly. With 10 orders and 2
    // instruments they start at 0xCA, 0xD2 and, after the samples, patTable.
    const size_t insTable = 0xC0 + orders, smpTable = insTable + 4 * instruments, patTable = smpTable + 4 * samples;
    std::vector<bool> sampleVibrato(samples);
    for (unsigned s = 0; s < samples; ++s) {
        sampleVibrato[s] = r.u8(r.u32(smpTable + 4 * s) + smpVibratoDepth) > 0;
        c.samples.push_back(readSample(r, r.u32(smpTable + 4 * s)));
    }
    for (unsigned i = 0; i < instruments; ++i) {
        const size_t at = r.u32(insTable + 4 * i);
        std::string name = r.text(at + insName, 26);
        c.instrumentNames.push_back(name);
        // Lower-cased after the original was stored, so the search ignores case while the kept
        // name does not change. The first match becomes the lead.
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char ch) { return std::tolower(ch); });
        if (c.lead < 0 && name.find("lead") != std::string::npos) c.lead = static_cast<int>(i);
        const unsigned pan = r.u8(at + insDefaultPan);
        c.defaultPan.push_back(pan & 0x80 ? -1 : static_cast<int>(pan & 0x7F));
        const unsigned cutoff = r.u8(at + insCutoff);
        const unsigned pitchFlags = r.u8(at + insPitchEnvelope);
        // A cutoff counts when its enable bit is set and it is below 127, which is fully open. The
        // pitch envelope counts when it is both on (1) and in filter mode (0x80).
        c.filtered.push_back(((cutoff & 0x80) && (cutoff & 0x7F) < 127) || ((pitchFlags & 0x81) == 0x81));
        c.panMoving.push_back((r.u8(at + insPanEnvelope) & 1) || r.u8(at + insRandomPan) > 0 || r.u8(at + insPitchPan) != 0);
        bool vibrato = false;
        std::vector<int> plays;
        // The keyboard table holds a note and a sample byte for each of 120 keys. Sample numbers
        // are 1-based and 0 means none, hence the s - 1 below.
        for (size_t n = 0; n < 120; ++n) {
            const unsigned s = r.u8(at + insKeyboard + 2 * n + 1);
            if (s < 1 || s > samples) continue;
            if (sampleVibrato[s - 1]) vibrato = true;
            if (std::find(plays.begin(), plays.end(), static_cast<int>(s - 1)) == plays.end()) plays.push_back(static_cast<int>(s - 1));
        }
        c.autoVibrato.push_back(vibrato);
        c.instrumentSamples.push_back(plays);
    }
    for (unsigned p = 0; p < patterns; ++p) {
        const size_t at = r.u32(patTable + 4 * p);
        // A zero offset is the format's way to store an empty pattern of 64 rows.
        c.patterns.push_back(at == 0 ? std::vector<std::vector<Content::Cell>>(64, std::vector<Content::Cell>(static_cast<size_t>(c.channels)))
                                     : unpack(r, at, c.channels));
    }
    return c;
}

double loudnessRange(const std::vector<float>& stereo, int sampleRate) {
    const auto steps = loudnessSteps(stereo, sampleRate);
    std::vector<double> windows;
    // Thirty 100 ms steps make one 3 s window. Audio shorter than that yields no window, and the
    // range is then 0.
    for (size_t i = 0; i + 30 <= steps.size(); ++i) windows.push_back(sum(steps, i, i + 30) / 30);
    std::vector<double> gated;
    double total = 0;
    for (double w : windows)
        if (lufsOf(w) > -70) {
            gated.push_back(w);
            total += w;
        }
    if (gated.empty()) return 0;
    // The mean is taken over energies, not decibels. The loudest window is never below it, so
    // `levels` cannot end up empty.
    const double relative = lufsOf(total / static_cast<double>(gated.size())) - 20;
    std::vector<double> levels;
    for (double w : gated)
        if (lufsOf(w) > relative) levels.push_back(lufsOf(w));
    std::sort(levels.begin(), levels.end());
    // Picks the nearest rank without interpolating: with 101 levels, 0.95 is index 95 and 0.10 is
    // index 10.
    auto percentile = [&](double p) { return levels[static_cast<size_t>(std::lround(p * static_cast<double>(levels.size() - 1)))]; };
    return percentile(0.95) - percentile(0.10);
}

double halvesApart(const std::vector<float>& stereo, int sampleRate) {
    const size_t window = static_cast<size_t>(sampleRate) / 50;
    // Reaches 1 at level 15000, a peak of about 0.46, so two louder sides count as equal however
    // much they differ. Below that, a gap of 0.1 takes about 2143 levels.
    auto alpha = [](float peak) {
        const long level = std::lround(std::min(peak, 1.0f) * 32768.0f);
        return std::min(1.0, static_cast<double>(static_cast<float>(level) / 15000.0f) * 0.7 + 0.3);
    };
    size_t sounding = 0, apart = 0;
    for (size_t start = 0; start + window <= stereo.size() / 2; start += window) {
        float peak[2] = {0, 0};
        for (size_t i = start; i < start + window; ++i)
            for (size_t ch = 0; ch < 2; ++ch) peak[ch] = std::max(peak[ch], std::abs(stereo[2 * i + ch]));
        // Near-silent windows leave both counts, so pauses do not dilute the share.
        if (std::max(peak[0], peak[1]) < 0.001f) continue;
        ++sounding;
        if (std::abs(alpha(peak[0]) - alpha(peak[1])) >= 0.1) ++apart;
    }
    return sounding ? static_cast<double>(apart) / static_cast<double>(sounding) : 0.0;
}

Character characterOf(const std::vector<std::uint8_t>& module, const Rendering& rendering) {
    Character ch;
    const Content content = readContent(module);
    const auto instruments = static_cast<int>(content.instrumentNames.size());
    for (int i = 0; i < instruments; ++i) {
        if (content.filtered[static_cast<size_t>(i)]) ++ch.filterInstruments;
        if (content.panMoving[static_cast<size_t>(i)]) ch.panMoves = true;
    }
    if (content.lead >= 0 && content.autoVibrato[static_cast<size_t>(content.lead)]) ch.leadVibrato = true;

    bool used[27] = {};
    // Cells number instruments from 1, hence lead + 1. The channels are collected before the scan
    // below because a vibrato may stand on a row that names no instrument.
    std::vector<bool> leadChannel(static_cast<size_t>(content.channels));
    for (const auto& pattern : content.patterns)
        for (const auto& row : pattern)
            for (size_t c = 0; c < row.size(); ++c)
                if (row[c].instrument == content.lead + 1) leadChannel[c] = true;
    for (int o : content.orders) {
        // An order may name a pattern the file does not hold; it is skipped. Repeated orders do no
        // harm, as the scan just sets flags.
        if (o >= static_cast<int>(content.patterns.size())) continue;
        for (const auto& row : content.patterns[static_cast<size_t>(o)]) {
            for (size_t c = 0; c < row.size(); ++c) {
                const auto& cell = row[c];
                if (cell.command >= 1 && cell.command <= 26) used[cell.command] = true;
                const int hi = cell.param >> 4;
                // X sets the pan, P slides it, Y is panbrello and S8x sets it coarsely, as in S8F,
                // whose high digit is 8. Volume-column values 128 to 192 are pans 0 to 64.
                const bool panCommand = cell.command == 'X' - 64 || cell.command == 'P' - 64 || cell.command == 'Y' - 64 ||
                                        (cell.command == commandS && hi == 8) || (cell.volume >= 128 && cell.volume <= 192);
                if (panCommand) ch.panMoves = true;
                // H, U and K all sound a vibrato, as do volume-column values 203 to 212. They
                // count only on a channel where the lead appears.
                const bool vibrato = cell.command == commandH || cell.command == 'U' - 64 || cell.command == 'K' - 64 ||
                                     (cell.volume >= 203 && cell.volume <= 212);
                if (vibrato && leadChannel[c]) ch.leadVibrato = true;
            }
        }
    }
    for (int c = 1; c <= 26; ++c)
        if (used[c] && c != commandH && c != commandG) ch.effects.push_back(static_cast<char>('A' + c - 1));

    const auto& stereo = rendering.stereo;
    ch.loudnessRange = loudnessRange(stereo, rate);
    ch.halvesApart = halvesApart(stereo, rate);
    const auto left = loudnessSteps(stereo, rate, 1, 0), right = loudnessSteps(stereo, rate, 0, 1);
    ch.balance = dbRatio(sum(left, 0, left.size()), sum(right, 0, right.size()));

    // Passages of four bars, one bar apart, in 100 ms steps.
    const double barSeconds = content.rowsPerBar * content.speed * 2.5 / content.tempo;
    const auto steps = loudnessSteps(stereo, rate);
    // Ten steps make a second. With 16 rows, speed 6 and tempo 125 a bar lasts 1.92 s, so 600
    // steps hold 31 whole bars; the remainder is ignored.
    const size_t bars = static_cast<size_t>(static_cast<double>(steps.size()) / 10 / barSeconds);
    // Both ends are rounded from the bar number itself, so errors do not build up: at 1.92 s, bar
    // 1 covers steps 19 up to 96.
    auto passage = [&](const std::vector<double>& v, size_t firstBar) {
        return sum(v, static_cast<size_t>(std::lround(static_cast<double>(firstBar) * barSeconds * 10)),
                   static_cast<size_t>(std::lround(static_cast<double>(firstBar + 4) * barSeconds * 10)));
    };
    double loudest = 0, quietest = 1e300;
    for (size_t b = 0; b + 4 <= bars; ++b) {
        const double e = passage(steps, b);
        loudest = std::max(loudest, e);
        // The loudest may lie anywhere, but the quietest must clear 8 bars at both ends. That
        // takes at least 20 bars; in a shorter track the sentinel survives and the figure is 0.
        if (b >= 8 && b + 4 + 8 <= bars) quietest = std::min(quietest, e);
    }
    ch.quietPassage = quietest < 1e300 ? dbRatio(loudest, quietest) : 0;

    // Two biquads with Q 0.5412 and 1.3066 in series form a fourth-order Butterworth filter. The
    // second list joins a high-pass and a low-pass into the 1-4 kHz band.
    auto chain = [](bool sub) {
        if (sub) return std::vector<Biquad>{Biquad::lowpass(60, 0.5412, rate), Biquad::lowpass(60, 1.3066, rate)};
        return std::vector<Biquad>{Biquad::highpass(1000, 0.5412, rate), Biquad::highpass(1000, 1.3066, rate),
                                   Biquad::lowpass(4000, 0.5412, rate), Biquad::lowpass(4000, 1.3066, rate)};
    };
    const auto low = bandSteps(stereo, chain(true));
    // An empty chain leaves the samples untouched, giving the plain energy that the low band is
    // compared with.
    const auto all = bandSteps(stereo, std::vector<Biquad>{});
    ch.subBass = dbRatio(sum(low, 0, low.size()), sum(all, 0, all.size()));

    if (content.lead >= 0) {
        std::vector<int> others;
        for (int i = 0; i < instruments; ++i)
            if (i != content.lead) others.push_back(i);
        // The list names the instruments to leave out: muting the others leaves the lead, and
        // muting the lead leaves the rest.
        const auto leadBand = bandSteps(render(module, others).stereo, chain(false));
        const auto restBand = bandSteps(render(module, {content.lead}).stereo, chain(false));
        struct Passage {
            double mix, lead, rest;
        };
        std::vector<Passage> withLead;
        // The lead plays in a passage whose lead energy reaches a sixteenth of the lead's
        // average over four bars (a quarter of its average bar).
        const double leadBar = sum(leadBand, 0, leadBand.size()) / static_cast<double>(std::max<size_t>(1, bars));
        for (size_t b = 0; b + 4 <= bars; ++b) {
            const Passage p{passage(steps, b), passage(leadBand, b), passage(restBand, b)};
            // The strict comparison also rejects a silent lead, whose average is 0; the ratio
            // below then comes out as -99.
            if (p.lead > 0.25 * leadBar) withLead.push_back(p);
        }
        std::sort(withLead.begin(), withLead.end(), [](const Passage& a, const Passage& b) { return a.mix > b.mix; });
        double l = 0, r = 0;
        // Takes the louder half by the full mix, rounded up: 3 of 5 passages. Energies are added
        // before the ratio is taken, so strong passages weigh more.
        for (size_t i = 0; i < (withLead.size() + 1) / 2; ++i) {
            l += withLead[i].lead;
            r += withLead[i].rest;
        }
        ch.leadAbove = dbRatio(l, r);
    }

    // The message is built whether or not the check passes, and kept only on failure.
    auto miss = [&](bool ok, const std::string& what) {
        if (!ok) ch.floorsMissed.push_back(what);
    };
    miss(ch.effects.size() >= 4, "uses " + std::to_string(ch.effects.size()) + " effect commands besides H and G");
    miss(ch.filterInstruments >= 2, std::to_string(ch.filterInstruments) + " instruments with a filter");
    miss(ch.panMoves, "no pan envelope or pan change");
    miss(content.lead >= 0, "no instrument is named as the lead");
    miss(ch.leadVibrato, "no vibrato on the lead");
    char line[96];
    // `line` is reused for each message; this works because miss receives its own std::string
    // copy.
    std::snprintf(line, sizeof line, "loudness range %.1f LU", ch.loudnessRange);
    miss(ch.loudnessRange >= 4, line);
    std::snprintf(line, sizeof line, "quietest 4 bars only %.1f dB below the loudest", ch.quietPassage);
    miss(ch.quietPassage >= 4, line);
    std::snprintf(line, sizeof line, "halves apart in %.0f %% of the windows", 100 * ch.halvesApart);
    miss(ch.halvesApart >= 0.25, line);
    std::snprintf(line, sizeof line, "left and right differ by %.1f dB", ch.balance);
    miss(std::abs(ch.balance) <= 1.5, line);
    std::snprintf(line, sizeof line, "lead %.1f dB over the rest in 1-4 kHz", ch.leadAbove);
    // Without a lead this figure is still its initial -99, so such a track misses this floor as
    // well as the one for naming a lead.
    miss(ch.leadAbove >= 3, line);
    std::snprintf(line, sizeof line, "energy below 60 Hz at %.1f dB", ch.subBass);
    miss(ch.subBass <= -9, line);
    return ch;
}

// The column widths here must follow the format string in characterRow.
std::string characterHeader() {
    return "track                 effects      filt pan vib   LRA quiet apart   L-R  lead   <60";
}

std::string characterRow(const std::string& name, const Character& c) {
    char line[256];
    // Names are padded to 20 characters but not cut, so a longer one shifts its row; snprintf
    // limits the whole line to 255 characters.
    std::snprintf(line, sizeof line, "%-20s  %-12s %4d %3s %3s %5.1f %5.1f %4.0f%% %5.1f %5.1f %5.1f", name.c_str(),
                  c.effects.c_str(), c.filterInstruments, c.panMoves ? "yes" : "no", c.leadVibrato ? "yes" : "no",
                  c.loudnessRange, c.quietPassage, 100 * c.halvesApart, c.balance, c.leadAbove, c.subBass);
    return line;
}

}  // namespace albumcheck
