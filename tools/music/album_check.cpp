/*
 * Plays a tracker module to its end through libopenmpt, measures the sound and records what misses
 * the floors as lines of text. checkTrack drives the work for one module: checkForm reads the raw
 * header bytes, render gets interleaved stereo through open and readInto, measure turns that into
 * figures, and xmpSeconds asks libxmp for a second opinion on the length. Misses are gathered in
 * the report instead of thrown, so one pass shows them together. checkAlbum then compares finished
 * reports with each other. No state is shared between calls, as each rendering opens its own
 * module.
 */
#include "album_check.h"
#include "it_module.h"

#include <libopenmpt/libopenmpt_ext.hpp>
#include <xmp.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <numbers>
#include <sstream>
#include <stdexcept>

namespace albumcheck {
namespace {

// The two K-weighting stages of BS.1770 (a high shelf of about +4 dB above ~1.7 kHz, then a
// high-pass near 38 Hz), designed for any sample rate from their analogue prototypes.
std::array<Biquad, 2> kWeighting(int sampleRate) {
    const double pi = std::numbers::pi;
    Biquad shelf{};
    {
        const double f0 = 1681.974450955533, gainDb = 3.999843853973347, q = 0.7071752369554196;
        // The tangent pre-warps the corner so that it lands on f0 after the bilinear transform.
        // This needs a sample rate above twice f0; at 44100 Hz k is about 0.120.
        const double k = std::tan(pi * f0 / sampleRate);
        const double vh = std::pow(10.0, gainDb / 20);
        const double vb = std::pow(vh, 0.4996667741545416);
        const double a0 = 1 + k / q + k * k;
        // At 0 Hz numerator and denominator both sum to 4k²/a0, so lows pass unchanged, while at
        // half the sample rate the gain is vh, about 1.585.
        shelf.b0 = (vh + vb * k / q + k * k) / a0;
        shelf.b1 = 2 * (k * k - vh) / a0;
        shelf.b2 = (vh - vb * k / q + k * k) / a0;
        shelf.a1 = 2 * (k * k - 1) / a0;
        shelf.a2 = (1 - k / q + k * k) / a0;
    }
    Biquad highpass{};
    {
        const double f0 = 38.13547087602444, q = 0.5003270373238773;
        const double k = std::tan(pi * f0 / sampleRate);
        const double a0 = 1 + k / q + k * k;
        // 1 - 2 + 1 = 0, so a constant offset is removed entirely and adds nothing lasting to the
        // loudness; measure reports it separately as dcOffset.
        highpass.b0 = 1;
        highpass.b1 = -2;
        highpass.b2 = 1;
        highpass.a1 = 2 * (k * k - 1) / a0;
        highpass.a2 = (1 - k / q + k * k) / a0;
    }
    return {shelf, highpass};
}

// Amplitude to decibels: 0.5 gives about -6.02. Zero has no logarithm, so digital silence reads as
// -200, which still compares and prints as an ordinary number.
double toDb(double v) { return v > 0 ? 20 * std::log10(v) : -200.0; }

// Second-order Butterworth-style sections from the bilinear transform.
Biquad pass(double hz, double q, int sampleRate, bool high) {
    const double w = 2 * std::numbers::pi * hz / sampleRate;
    const double alpha = std::sin(w) / (2 * q);
    const double c = std::cos(w);
    const double a0 = 1 + alpha;
    // With these numerators the low-pass has a gain of exactly 1 at 0 Hz and the high-pass exactly
    // 0. `hz` must lie below half the sample rate and `q` must not be 0.
    const double b1 = high ? -(1 + c) : 1 - c;
    const double b0 = high ? (1 + c) / 2 : (1 - c) / 2;
    return {b0 / a0, b1 / a0, b0 / a0, -2 * c / a0, (1 - alpha) / a0};
}

}  // namespace

Biquad Biquad::lowpass(double hz, double q, int sampleRate) { return pass(hz, q, sampleRate, false); }
Biquad Biquad::highpass(double hz, double q, int sampleRate) { return pass(hz, q, sampleRate, true); }

namespace {

// The module as the player's engine opens it: played once, 8-tap interpolation; the instruments
// listed muted, and every channel but those in `soloChannels` when any are given (every channel
// when `silent`).
std::unique_ptr<openmpt::module_ext> open(const std::vector<std::uint8_t>& module, std::ostringstream& log,
                                          const std::vector<int>& mutedInstruments, const std::vector<int>& soloChannels,
                                          bool silent = false) {
    // With "stop" a read returns 0 frames once the song ends, which is what ends the reading
    // loops; a fade-out would add sound that the song does not have.
    const std::map<std::string, std::string> ctls = {{"play.at_end", "stop"}};
    std::unique_ptr<openmpt::module_ext> mod;
    try {
        mod = std::make_unique<openmpt::module_ext>(module, log, ctls);
        if (!mutedInstruments.empty() || !soloChannels.empty() || silent) {
            // get_interface returns an untyped pointer, null when the library lacks the extension,
            // so the cast must name the same interface as the id.
            auto* interactive = static_cast<openmpt::ext::interactive*>(mod->get_interface(openmpt::ext::interactive_id));
            if (!interactive) throw std::runtime_error("no interactive interface");
            for (int i : mutedInstruments) interactive->set_instrument_mute_status(i, true);
            // With four channels and solo {1}, channels 0, 2 and 3 are muted and 1 is left on.
            // `silent` overrides the list.
            if (!soloChannels.empty() || silent)
                for (int c = 0; c < mod->get_num_channels(); ++c)
                    interactive->set_channel_mute_status(c, silent || std::find(soloChannels.begin(), soloChannels.end(), c) == soloChannels.end());
        }
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("libopenmpt refused the module: ") + e.what());
    }
    mod->set_render_param(openmpt::module::RENDER_INTERPOLATIONFILTER_LENGTH, 8);
    mod->set_repeat_count(0);
    return mod;
}

// Appends up to `frames` frames (all there are when 0) of the module's rendering to `stereo`.
void readInto(openmpt::module& mod, std::vector<float>& stereo, size_t frames = 0) {
    // Room for 4096 frames of two floats. The library counts in frames, the vectors in floats,
    // hence the factors of 2.
    std::vector<float> chunk(2 * 4096);
    for (size_t done = 0; frames == 0 || done < frames;) {
        const size_t want = frames == 0 ? 4096 : std::min<size_t>(4096, frames - done);
        const size_t got = mod.read_interleaved_stereo(rate, want, chunk.data());
        // A short read is not taken as the end; only an empty one is. For 5000 frames the requests
        // are 4096 and then 904, and a song that ends sooner gives fewer.
        if (got == 0) break;
        stereo.insert(stereo.end(), chunk.begin(), chunk.begin() + static_cast<long>(2 * got));
        done += got;
    }
}

}  // namespace

Rendering render(const std::vector<std::uint8_t>& module, const std::vector<int>& mutedInstruments, const std::vector<int>& soloChannels) {
    Rendering out;
    std::ostringstream log;
    // `log` is declared before the module because libopenmpt keeps a reference to it, so it has to
    // outlive the module.
    auto mod = open(module, log, mutedInstruments, soloChannels);
    out.log = log.str();
    out.engineSeconds = mod->get_duration_seconds();
    out.channels = mod->get_num_channels();
    out.instruments = mod->get_num_instruments();
    out.samples = mod->get_num_samples();
    out.patterns = mod->get_num_patterns();
    out.orders = mod->get_num_orders();
    out.title = mod->get_metadata("title");
    out.message = mod->get_metadata("message");
    readInto(*mod, out.stereo);
    return out;
}

void render(const std::vector<std::uint8_t>& module, const std::vector<int>& soloChannels,
            const std::function<void(const float* stereo, size_t frames)>& sink) {
    std::ostringstream log;
    auto mod = open(module, log, {}, soloChannels);
    // One buffer is refilled for each piece, so the pointer given to `sink` is good only during
    // that call. `sink` is never called with 0 frames.
    std::vector<float> chunk(2 * 4096);
    while (const size_t got = mod->read_interleaved_stereo(rate, 4096, chunk.data())) sink(chunk.data(), got);
}

std::vector<float> renderNote(const std::vector<std::uint8_t>& module, int instrument, int note, double seconds) {
    std::ostringstream log;
    auto mod = open(module, log, {}, {}, true);
    // No null check is needed here: with `silent` set, open has already fetched this interface and
    // thrown if it was absent.
    auto* interactive = static_cast<openmpt::ext::interactive*>(mod->get_interface(openmpt::ext::interactive_id));
    try {
        interactive->play_note(instrument, note, 1.0, 0.0);
    } catch (const std::exception& e) {
        throw std::runtime_error("libopenmpt cannot play instrument " + std::to_string(instrument + 1) + ": " + e.what());
    }
    std::vector<float> stereo;
    // 0.5 s asks for 22050 frames. `seconds` must come to at least one frame, since 0 tells
    // readInto to read the whole song. The muted song keeps running underneath, so its end also
    // ends the note.
    readInto(*mod, stereo, static_cast<size_t>(seconds * rate));
    return stereo;
}

std::vector<double> loudnessSteps(const std::vector<float>& stereo, int sampleRate, double leftWeight, double rightWeight) {
    const size_t frames = stereo.size() / 2;
    const size_t step = static_cast<size_t>(sampleRate) / 10;
    std::vector<double> steps;
    // Each channel has its own pair of filters because a Biquad carries its past in z1 and z2.
    // That state runs on across steps; resetting it would put a transient at each border.
    auto left = kWeighting(sampleRate);
    auto right = kWeighting(sampleRate);
    double acc = 0;
    for (size_t i = 0; i < frames; ++i) {
        const double l = left[1].run(left[0].run(stereo[2 * i]));
        const double r = right[1].run(right[0].run(stereo[2 * i + 1]));
        acc += leftWeight * l * l + rightWeight * r * r;
        // A step is 4410 frames at 44100 Hz. Frames left over at the end that do not fill a step
        // are dropped. The rate must be at least 10, or the step would be 0.
        if ((i + 1) % step == 0) {
            steps.push_back(acc / static_cast<double>(step));
            acc = 0;
        }
    }
    return steps;
}

double integratedLoudness(const std::vector<float>& stereo, int sampleRate) {
    const std::vector<double> steps = loudnessSteps(stereo, sampleRate);
    // Gating blocks of 400 ms overlapping by 75 %.
    std::vector<double> blocks;
    // Each block starts one step after the last, so 10 steps give 7 blocks. Fewer than 4 steps
    // give none, and the result is then -200.
    for (size_t i = 0; i + 4 <= steps.size(); ++i) blocks.push_back((steps[i] + steps[i + 1] + steps[i + 2] + steps[i + 3]) / 4);
    auto loudness = [](double power) { return power > 0 ? -0.691 + 10 * std::log10(power) : -200.0; };
    auto gatedMean = [&](double gate) {
        double sum = 0;
        size_t count = 0;
        for (double b : blocks)
            if (loudness(b) > gate) {
                sum += b;
                ++count;
            }
        return count ? sum / static_cast<double>(count) : 0.0;
    };
    // The first pass leaves out near-silence, so that pauses do not drag down the level from which
    // the second gate is set. Means are taken over power, not decibels.
    const double absolute = gatedMean(-70.0);
    if (absolute <= 0) return -200.0;
    // The second gate lies 10 below the first result: at -16, only blocks louder than -26 count.
    return loudness(gatedMean(loudness(absolute) - 10.0));
}

Figures measure(const std::vector<float>& stereo, int sampleRate) {
    Figures f;
    const size_t frames = stereo.size() / 2;
    f.seconds = static_cast<double>(frames) / sampleRate;
    float peak = 0;
    double sum[2] = {0, 0};
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < 2; ++c) {
            const float v = stereo[2 * i + static_cast<size_t>(c)];
            peak = std::max(peak, std::abs(v));
            sum[c] += v;
        }
    f.peakDb = toDb(peak);
    float endPeak = 0;
    // 20 ms is 882 frames at 44100 Hz. A shorter rendering is scanned from its start, which keeps
    // the unsigned subtraction from wrapping.
    const size_t tail = static_cast<size_t>(sampleRate) / 50;
    for (size_t i = frames > tail ? frames - tail : 0; i < frames; ++i)
        endPeak = std::max({endPeak, std::abs(stereo[2 * i]), std::abs(stereo[2 * i + 1])});
    f.endPeakDb = toDb(endPeak);
    // The channels are judged apart, so opposite offsets of +0.002 and -0.002 give 0.002 and do
    // not cancel. An empty rendering keeps the default 0.
    if (frames > 0) f.dcOffset = std::max(std::abs(sum[0]), std::abs(sum[1])) / static_cast<double>(frames);
    f.lufs = integratedLoudness(stereo, sampleRate);

    const size_t window = static_cast<size_t>(sampleRate) / 20;
    const double quiet = std::pow(10.0, -50.0 / 20);
    // A window counts towards the longest silence only if it ends by this frame, so a natural fade
    // in the last second is no gap. A rendering of a second or less has none counted.
    const size_t lastCounted = frames > static_cast<size_t>(sampleRate) ? frames - static_cast<size_t>(sampleRate) : 0;
    size_t run = 0, longest = 0;
    bool leading = true;
    for (size_t start = 0; start + window <= frames; start += window) {
        double ms[2] = {0, 0};
        for (size_t i = start; i < start + window; ++i)
            for (int c = 0; c < 2; ++c) {
                const double v = stereo[2 * i + static_cast<size_t>(c)];
                ms[c] += v * v;
            }
        // The louder channel decides, so a window is silent only when both are. The limit is about
        // 0.00316 of full scale.
        const double rms = std::sqrt(std::max(ms[0], ms[1]) / static_cast<double>(window));
        const bool silent = rms < quiet;
        if (silent && leading) f.leadingSilence += static_cast<double>(window) / sampleRate;
        if (!silent) leading = false;
        // This comes after the leading silence is updated, so that figure may include the window
        // that crosses the limit, while `run` does not.
        if (start + window > lastCounted) break;
        // Counted in whole windows that do not overlap: 20 silent ones in a row make 44100 frames,
        // exactly 1 s, which checkTrack still accepts.
        run = silent ? run + window : 0;
        longest = std::max(longest, run);
    }
    f.longestSilence = static_cast<double>(longest) / sampleRate;
    return f;
}

double xmpSeconds(const std::vector<std::uint8_t>& module) {
    xmp_context context = xmp_create_context();
    if (!context) return -1;
    double seconds = -1;
    if (xmp_load_module_from_memory(context, module.data(), static_cast<long>(module.size())) == 0) {
        xmp_module_info info{};
        xmp_get_module_info(context, &info);
        // libxmp gives milliseconds, so 183500 becomes 183.5. The first sequence is the one that
        // plays from the start. The value is copied before the release below, as the array belongs
        // to the loaded module.
        if (info.num_sequences > 0 && info.seq_data) seconds = info.seq_data[0].duration / 1000.0;
        xmp_release_module(context);
    }
    xmp_free_context(context);
    return seconds;
}

namespace {

// Little-endian, so bytes 14 02 read as 0x0214. There is no bounds check here or in le32; the
// caller makes sure the bytes exist.
unsigned le16(const std::vector<std::uint8_t>& b, size_t at) { return b[at] | (b[at + 1] << 8); }
std::uint32_t le32(const std::vector<std::uint8_t>& b, size_t at) {
    // The top byte is widened to unsigned before the shift, because a value of 0x80 or more would
    // not fit a signed int.
    return static_cast<std::uint32_t>(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16)) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

// The file's declared form: header flags and every sample header.
void checkForm(const std::vector<std::uint8_t>& b, TrackReport& t) {
    auto problem = [&](const std::string& what) { t.problems.push_back(what); };
    // The header is 0xC0 bytes long, so this one size check covers the fixed offsets read below.
    // On failure the tempo stays 0.
    if (b.size() < 0xC0 || std::string(b.begin(), b.begin() + 4) != "IMPM") {
        problem("does not begin with IMPM");
        return;
    }
    if (le16(b, 0x2A) != 0x0214) problem("compatibility is not 0x0214");
    const unsigned flags = le16(b, 0x2C);
    if (!(flags & 1)) problem("not stereo");
    if (!(flags & 4)) problem("not in instrument mode");
    if (!(flags & 8)) problem("no linear slides");
    if (!(le16(b, 0x2E) & 1) || le16(b, 0x36) < 2) problem("no song message");
    t.tempo = b[0x33];
    const size_t orders = le16(b, 0x20), instruments = le16(b, 0x22), samples = le16(b, 0x24);
    // Sample pointers follow one byte per order and four per instrument: 20 orders and 5
    // instruments put the table at 192 + 20 + 20 = 232.
    const size_t table = 0xC0 + orders + 4 * instruments;
    for (size_t i = 0; i < samples; ++i) {
        const size_t at = table + 4 * i;
        // Later entries lie even further on, so the scan ends here, whereas a bad header below
        // skips just that sample.
        if (at + 4 > b.size()) {
            problem("sample pointer table cut short");
            return;
        }
        const size_t h = le32(b, at);
        // The 80 bytes checked here also cover the flag bytes read at 0x12 and 0x2E.
        if (h + 80 > b.size() || std::string(b.begin() + static_cast<long>(h), b.begin() + static_cast<long>(h) + 4) != "IMPS") {
            problem("sample " + std::to_string(i + 1) + " has no sample header");
            continue;
        }
        const unsigned sflags = b[h + 0x12];
        if (!(sflags & 1)) problem("sample " + std::to_string(i + 1) + " has no data");
        if (sflags & 4) problem("sample " + std::to_string(i + 1) + " is stereo");
        if (sflags & 8) problem("sample " + std::to_string(i + 1) + " is compressed");
        if (b[h + 0x2E] != 1) problem("sample " + std::to_string(i + 1) + " is not plain signed PCM");
    }
}

// "Key: D minor, 96 BPM." gives "D minor": the text after the five characters of the label, up to
// the next comma. Without label or comma the result is empty, which checkTrack reports.
std::string keyOf(const std::string& message) {
    const auto at = message.find("Key: ");
    if (at == std::string::npos) return {};
    const auto end = message.find(',', at);
    return end == std::string::npos ? std::string() : message.substr(at + 5, end - at - 5);
}

}  // namespace

TrackReport checkTrack(const std::string& name, const std::vector<std::uint8_t>& module) {
    TrackReport t;
    t.name = name;
    t.bytes = module.size();
    auto problem = [&](const std::string& what) { t.problems.push_back(what); };
    checkForm(module, t);
    if (t.bytes < it::smallestModuleBytes || t.bytes > it::largestModuleBytes) problem("size " + std::to_string(t.bytes) + " bytes is outside " + std::to_string(it::smallestModuleBytes) + ".." + std::to_string(it::largestModuleBytes));
    try {
        t.rendering = render(module);
    } catch (const std::exception& e) {
        // With no sound there is nothing to measure: the figures keep their defaults, the key
        // stays empty and xmpSeconds stays -1. What checkForm found is kept.
        problem(e.what());
        return t;
    }
    const Rendering& r = t.rendering;
    if (!r.log.empty()) problem("libopenmpt logged: " + r.log);
    if (r.title != name) problem("song name is '" + r.title + "'");
    if (r.message.find(name) == std::string::npos || r.message.find("Orvanta") == std::string::npos)
        problem("the message names neither the song nor the album");
    t.key = keyOf(r.message);
    if (t.key.empty()) problem("the message has no 'Key: ...,' line");
    t.figures = measure(r.stereo, rate);
    const Figures& f = t.figures;
    t.xmpSeconds = xmpSeconds(module);
    // The negative value must be caught first, or a failed load would be reported as a difference
    // in length. The tolerance is 1 %, or 1.8 s for a song of 180 s.
    if (t.xmpSeconds < 0)
        problem("libxmp cannot load it");
    else if (std::abs(t.xmpSeconds - r.engineSeconds) > 0.01 * r.engineSeconds)
        problem("libxmp gives " + std::to_string(t.xmpSeconds) + " s, libopenmpt " + std::to_string(r.engineSeconds) + " s");
    if (std::abs(f.seconds - r.engineSeconds) > 0.5) problem("rendered length differs from the engine's own");
    if (f.seconds < 100 || f.seconds > 240) problem("length " + std::to_string(f.seconds) + " s is outside 100..240");
    if (f.peakDb > -1.0) problem("peak " + std::to_string(f.peakDb) + " dBFS is above -1");
    if (f.lufs < -18 || f.lufs > -13) problem("loudness " + std::to_string(f.lufs) + " LUFS is outside -18..-13");
    if (f.endPeakDb > -60) problem("still sounding at " + std::to_string(f.endPeakDb) + " dBFS when it ends");
    if (f.dcOffset > 0.001) problem("DC offset " + std::to_string(f.dcOffset));
    if (f.longestSilence > 1.0) problem("a silence of " + std::to_string(f.longestSilence) + " s");
    if (f.leadingSilence > 0.5) problem("starts with " + std::to_string(f.leadingSilence) + " s of silence");
    if (r.channels < 6) problem("fewer than 6 channels");
    if (r.instruments < 5) problem("fewer than 5 instruments");
    if (r.patterns < 12) problem("fewer than 12 patterns");
    return t;
}

std::vector<std::string> checkAlbum(const std::vector<TrackReport>& tracks) {
    std::vector<std::string> problems;
    // The starting values lie outside any real loudness, so the first track replaces both. With no
    // tracks hi - lo is negative and no spread is reported.
    double total = 0, lo = 1e9, hi = -1e9;
    for (const auto& t : tracks) {
        total += t.figures.seconds;
        lo = std::min(lo, t.figures.lufs);
        hi = std::max(hi, t.figures.lufs);
        // The elements sit in one array, so comparing addresses visits each pair once, with the
        // earlier track named first. Key and tempo must both match.
        for (const auto& u : tracks)
            if (&u < &t && u.key == t.key && u.tempo == t.tempo)
                problems.push_back(u.name + " and " + t.name + " share key and tempo");
    }
    if (total < 1200) problems.push_back("the album lasts " + std::to_string(total) + " s, under 20 minutes");
    if (hi - lo > 1.5) problems.push_back("loudness spreads over " + std::to_string(hi - lo) + " LU");
    return problems;
}

std::string tableHeader() {
    return "track                 length   peak dB    LUFS  silence  lead-in        DC  ch ins pat   bytes  xmp s";
}

std::string tableRow(const TrackReport& t) {
    const Figures& f = t.figures;
    const Rendering& r = t.rendering;
    char line[256];
    // The widths here match the captions in tableHeader, so change both together. 183.5 s prints
    // as 3:03.5, and a name over 20 characters pushes its row to the right.
    std::snprintf(line, sizeof line, "%-20s %3d:%04.1f %8.2f %7.2f %6.2f s %6.2f s %9.1e %3d %3d %3d %7zu %6.1f", t.name.c_str(),
                  static_cast<int>(f.seconds) / 60, std::fmod(f.seconds, 60.0), f.peakDb, f.lufs, f.longestSilence,
                  f.leadingSilence, f.dcOffset, r.channels, r.instruments, r.patterns, t.bytes, t.xmpSeconds);
    return line;
}

}  // namespace albumcheck
