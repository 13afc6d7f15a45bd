/*
 * Measures how full a rendered track sounds and how its module is written, then turns the figures
 * into complaints and printed rows. bandOf does the gathering: it takes the spectrum from the
 * finished mix, re-renders the module channel by channel for the energy shares, renders one note
 * per cymbal to look for loops in its tail, and reads chords and lead from the optional analysis.
 * checkBand then judges one Band and checkBands a whole set, while bandRow and cymbalsLine print
 * the same fields. A negative ratio in a Band prints as a dash, meaning no data.
 */
#include "track_band.h"

#include "fft.h"

#include <libopenmpt/libopenmpt.hpp>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <complex>
#include <cstdio>
#include <map>
#include <numbers>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace albumcheck {
namespace {

// Frames per analysis window. At 48000 Hz a bin is 11.7 Hz wide, so the 150-250 Hz range covers
// bins 13 to 21.
constexpr size_t spectrumSize = 4096;

// Takes its own copy, so sorting leaves the caller's order alone. An even count averages the
// middle pair: 0.2, 0.4, 0.6, 0.8 gives 0.5.
double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The unsigned char parameter matters: tolower is undefined for the negative values that a plain
// char can hold in non-ASCII names.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// Gives 1 for 0 and 1, and 8192 for 6000. The argument must not exceed the largest power of two a
// size_t can hold, or the doubling never reaches it.
size_t powerOfTwoAtLeast(size_t n) {
    size_t p = 1;
    while (p < n) p <<= 1;
    return p;
}

}  // namespace

// Cuts the mix into windows that do not overlap and drops the frames left at the end; a mix
// shorter than one window yields 0 for both figures. The low-mid share sums power over the whole
// track, so loud passages weigh more, while the fill is a median in which each audible window
// counts once.
Spectrum spectrumOf(const std::vector<float>& stereo, int sampleRate) {
    Spectrum out;
    const size_t frames = stereo.size() / 2, n = spectrumSize;
    std::vector<double> window(n);
    // A Hann window keeps a strong partial from leaking into distant bins, which would otherwise
    // count as filled.
    for (size_t i = 0; i < n; ++i) window[i] = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) / n);
    const double binHz = static_cast<double>(sampleRate) / n;
    // Rounds up, so a range starts at the first bin not below its frequency and its end bin is
    // exclusive.
    auto bin = [&](double hz) { return static_cast<size_t>(std::ceil(hz / binHz)); };
    const size_t fillFrom = bin(200), fillTo = bin(4000), lowFrom = bin(150), lowTo = bin(250);
    std::vector<std::complex<double>> x(n);
    std::vector<double> power(n / 2 + 1), fills;
    double all = 0, low = 0;
    // A window of the two sides' sum under -54 dBFS (each side at -60) holds no sound to fill.
    const double quiet = 4e-6;
    for (size_t start = 0; start + n <= frames; start += n) {
        double meanSquare = 0;
        for (size_t i = 0; i < n; ++i) {
            const double v = static_cast<double>(stereo[2 * (start + i)]) + stereo[2 * (start + i) + 1];
            // The loudness is taken before windowing, since the window would lower it and shift
            // the quiet threshold.
            meanSquare += v * v;
            x[i] = window[i] * v;
        }
        dsp::fft(x);
        // Bin 0 is left out so that DC adds nothing to the total. The input is real, so the bins
        // above n / 2 only mirror these.
        for (size_t k = 1; k <= n / 2; ++k) {
            power[k] = std::norm(x[k]);
            all += power[k];
            if (k >= lowFrom && k < lowTo) low += power[k];
        }
        // This comes after the totals: a quiet window still counts towards the low-mid share but
        // not towards the fill.
        if (meanSquare / static_cast<double>(n) < quiet) continue;
        const auto first = power.begin() + static_cast<long>(fillFrom), last = power.begin() + static_cast<long>(fillTo);
        const double peak = *std::max_element(first, last);
        // A bin counts as filled when its power is within 40 dB of the strongest bin in the range,
        // so the measure does not depend on how loud the window is.
        const auto within = std::count_if(first, last, [&](double p) { return p >= peak * 1e-4; });
        fills.push_back(static_cast<double>(within) / static_cast<double>(fillTo - fillFrom));
    }
    out.fill = median(fills);
    out.lowMid = all > 0 ? low / all : 0;
    return out;
}

// Shares are fractions of the summed energies of the separate renders, not of the mix, where
// channels may partly cancel or reinforce each other.
std::vector<ChannelShare> channelShares(const std::vector<std::uint8_t>& module) {
    int channels = 0;
    {
        // Collects the library's load messages, which would otherwise go to the standard log
        // stream.
        std::ostringstream log;
        channels = openmpt::module(module, log).get_num_channels();
    }
    std::vector<double> left(static_cast<size_t>(channels)), right(static_cast<size_t>(channels));
    // Hands out channel numbers to the workers. Each channel is claimed once and its worker writes
    // only that channel's slots in left, right and errors, so no lock is needed.
    std::atomic<int> next{0};
    std::vector<std::string> errors(static_cast<size_t>(channels));
    auto work = [&] {
        for (int ch; (ch = next++) < channels;) {
            const auto c = static_cast<size_t>(ch);
            // An exception leaving a thread's function would terminate the program, so its text is
            // kept and thrown again once the pool has been joined.
            try {
                render(module, {ch}, [&](const float* s, size_t frames) {
                    for (size_t i = 0; i < frames; ++i) {
                        left[c] += static_cast<double>(s[2 * i]) * s[2 * i];
                        right[c] += static_cast<double>(s[2 * i + 1]) * s[2 * i + 1];
                    }
                });
            } catch (const std::exception& e) {
                errors[c] = e.what();
            }
        }
    };
    // hardware_concurrency may report 0 when the count is unknown; the clamp turns that into one
    // worker.
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
    // The calling thread is a worker too, which is why the pool above starts counting at 1.
    work();
    // The sums and errors may be read only after the joins; throwing earlier would also destroy
    // running threads.
    for (auto& t : pool) t.join();
    for (const auto& e : errors)
        if (!e.empty()) throw std::runtime_error(e);
    double total = 0;
    for (int ch = 0; ch < channels; ++ch) total += left[static_cast<size_t>(ch)] + right[static_cast<size_t>(ch)];
    std::vector<ChannelShare> out(static_cast<size_t>(channels));
    for (size_t c = 0; c < out.size(); ++c) {
        out[c].energy = total > 0 ? (left[c] + right[c]) / total : 0;
        // The floor keeps the logarithm finite. A channel with energy 1 on the left and none on
        // the right reads +300 dB, a silent one 0 dB; positive means left.
        const double l = std::max(left[c], 1e-30), r = std::max(right[c], 1e-30);
        out[c].side = 10 * std::log10(l / r);
    }
    return out;
}

// Finds the lag at which the tail best matches itself, as a normalised autocorrelation computed by
// FFT rather than by one sum per lag. A tail too short for the smallest lag returns Repeat as
// constructed.
Repeat selfCorrelation(const std::vector<double>& tail, int sampleRate, double fromSeconds, double toSeconds) {
    Repeat best;
    const size_t n = tail.size();
    const auto from = static_cast<size_t>(std::lround(fromSeconds * sampleRate));
    // At least 50 ms of signal must overlap at any lag, since a match over a few samples would
    // mean little.
    const auto overlap = static_cast<size_t>(std::lround(0.050 * sampleRate));
    // Also guarantees that n - overlap below cannot wrap around and is not less than the first
    // lag.
    if (n < from + overlap) return best;
    const size_t to = std::min(static_cast<size_t>(std::lround(toSeconds * sampleRate)), n - overlap);
    // Zero padding to twice the length stops the circular correlation from wrapping the tail's end
    // onto its start.
    const size_t size = powerOfTwoAtLeast(2 * n);
    std::vector<std::complex<double>> x(size);
    for (size_t i = 0; i < n; ++i) x[i] = tail[i];
    dsp::fft(x);
    // The inverse transform of the power spectrum is the autocorrelation, left scaled by the
    // transform size and divided by it below.
    for (auto& v : x) v = std::norm(v);
    dsp::fft(x, true);
    std::vector<double> energyBefore(n + 1, 0);   // energy of tail[0, i)
    for (size_t i = 0; i < n; ++i) energyBefore[i + 1] = energyBefore[i] + tail[i] * tail[i];
    std::vector<double> r(to + 1, 0);
    for (size_t lag = from; lag <= to; ++lag) {
        // The energies of the two stretches being compared: with n 1000 and lag 200, samples 0 to
        // 799 against 200 to 999. Dividing by both makes the score independent of level, so a
        // repeat at half the volume still scores 1. The running sums give each energy by one
        // subtraction.
        const double head = energyBefore[n - lag], rest = energyBefore[n] - energyBefore[lag];
        if (head > 0 && rest > 0) r[lag] = x[lag].real() / static_cast<double>(size) / std::sqrt(head * rest);
        best.correlation = std::max(best.correlation, r[lag]);
    }
    // A loop correlates as well at each multiple of its length: the shortest lag names it.
    for (size_t lag = from; lag <= to; ++lag)
        if (best.correlation > 0 && r[lag] >= best.correlation - 0.02) {
            best.lag = static_cast<double>(lag) / sampleRate;
            break;
        }
    return best;
}

// Matches anywhere in the name and in any case, so "Open Hat 2" counts. The name alone decides
// which instruments get a tail test.
bool isCymbal(const std::string& name) {
    const std::string n = lower(name);
    for (const char* word : {"ride", "crash", "hat", "shaker", "cymbal", "splash"})
        if (n.find(word) != std::string::npos) return true;
    return false;
}

// Walks the order list to learn which cymbals are struck and on which note most often, then
// renders that note alone and tests its tail, so other instruments cannot mask a loop.
std::vector<CymbalTail> cymbalTails(const std::vector<std::uint8_t>& module) {
    std::ostringstream log;
    openmpt::module mod(module, log);
    const bool instruments = mod.get_num_instruments() > 0;
    // A module without instruments names samples in its instrument column, so the sample list
    // supplies the names.
    const auto names = instruments ? mod.get_instrument_names() : mod.get_sample_names();
    // How often each instrument strikes each note, the instrument column carrying over on a channel.
    std::map<int, std::map<int, int>> notes;
    const int channels = mod.get_num_channels();
    // Instrument numbers count from 1, so 0 means the channel has not named one yet. The values
    // persist from pattern to pattern in playing order.
    std::vector<int> current(static_cast<size_t>(channels), 0);
    for (int o = 0; o < mod.get_num_orders(); ++o) {
        const int p = mod.get_order_pattern(o);
        // Order entries that point to no pattern are skipped. A pattern listed twice is counted
        // twice.
        if (p < 0 || p >= mod.get_num_patterns()) continue;
        for (int row = 0; row < mod.get_pattern_num_rows(p); ++row)
            for (int ch = 0; ch < channels; ++ch) {
                const int ins = mod.get_pattern_row_channel_command(p, row, ch, openmpt::module::command_instrument);
                if (ins > 0) current[static_cast<size_t>(ch)] = ins;
                const int note = mod.get_pattern_row_channel_command(p, row, ch, openmpt::module::command_note);
                const int playing = current[static_cast<size_t>(ch)];
                // Values above 120 are commands such as note off, not pitches. Both keys become
                // zero-based here: instrument 3 with note 61 is stored as 2 and 60.
                if (note >= 1 && note <= 120 && playing > 0) ++notes[playing - 1][note - 1];
            }
    }
    std::vector<CymbalTail> out;
    for (const auto& [ins, counts] : notes) {
        if (ins >= static_cast<int>(names.size()) || !isCymbal(names[static_cast<size_t>(ins)])) continue;
        CymbalTail t;
        t.name = names[static_cast<size_t>(ins)];
        // On a tie the lowest note wins, because the map runs upwards and max_element keeps the
        // first maximum. The map has at least one entry, made by the increment above.
        t.note = std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second < b.second; })->first;
        // The extra 0.02 s is the strike skipped below, leaving up to 2 s of tail.
        const auto stereo = renderNote(module, ins, t.note, 2.02);
        std::vector<double> mono(stereo.size() / 2);
        for (size_t i = 0; i < mono.size(); ++i) mono[i] = static_cast<double>(stereo[2 * i]) + stereo[2 * i + 1];
        // A cymbal's body and any DC below 300 Hz is no part of its noise.
        std::vector<Biquad> chain = {Biquad::highpass(300, 0.5412, rate), Biquad::highpass(300, 1.3066, rate)};
        for (auto& v : mono)
            for (auto& f : chain) v = f.run(v);
        const size_t block = rate / 100;
        std::vector<double> blocks;
        for (size_t b = 0; b + block <= mono.size(); b += block) {
            double e = 0;
            for (size_t i = b; i < b + block; ++i) e += mono[i] * mono[i];
            blocks.push_back(e);
        }
        if (blocks.empty()) continue;
        const double loudest = *std::max_element(blocks.begin(), blocks.end());
        // Ends the tail after the last 10 ms block within 60 dB of the loudest, so trailing
        // silence is not correlated.
        size_t end = 0;
        for (size_t b = 0; b < blocks.size(); ++b)
            if (blocks[b] >= loudest * 1e-6) end = (b + 1) * block;
        // Skips the first 20 ms, where the strike would dominate the correlation.
        const size_t begin = rate / 50;
        if (loudest > 0 && end > begin) t.repeat = selfCorrelation({mono.begin() + static_cast<long>(begin), mono.begin() + static_cast<long>(end)}, rate);
        out.push_back(t);
    }
    return out;
}

// The sound measurements are always made. Without writing, the chord and lead fields keep their
// initial values; without content, just the lead's pan and side do.
Band bandOf(const std::vector<std::uint8_t>& module, const Rendering& mix, const Writing* writing, const Content* content) {
    Band b;
    b.spectrum = spectrumOf(mix.stereo, rate);
    b.channels = channelShares(module);
    std::vector<double> shares;
    for (const auto& c : b.channels) {
        shares.push_back(c.energy);
        b.channelsOverFive += c.energy >= 0.05;
        // A 30 dB difference means one side has 1000 times the other's energy. Channels under 0.1
        // % of the total are ignored, as their side is hardly heard.
        b.oneSided += c.energy >= 0.001 && std::abs(c.side) >= 30;
    }
    std::sort(shares.rbegin(), shares.rend());
    for (size_t i = 0; i < std::min<size_t>(2, shares.size()); ++i) b.loudestTwo += shares[i];
    b.cymbals = cymbalTails(module);
    for (const auto& c : b.cymbals) b.cymbalRepeat = std::max(b.cymbalRepeat, c.repeat.correlation);

    if (!writing) return b;
    if (writing->chords.size() >= 2) {
        int off = 0;
        // Starts at 1 because the first chord is no change. Five chords with one of the later four
        // off the bar line give 0.25.
        for (size_t i = 1; i < writing->chords.size(); ++i) off += !writing->chordOnBarLine[i];
        b.chordChanges = static_cast<int>(writing->chords.size()) - 1;
        b.offBeatChanges = static_cast<double>(off) / b.chordChanges;
    }
    if (writing->lead.size() >= 2) {
        int repeats = 0, skips = 0;
        for (size_t i = 1; i < writing->lead.size(); ++i) {
            // Direction is dropped: a fall of three semitones is a skip just like a rise.
            const int step = std::abs(writing->lead[i].pitch - writing->lead[i - 1].pitch);
            repeats += step == 0;
            skips += step == 3 || step == 4;
        }
        const auto intervals = static_cast<double>(writing->lead.size() - 1);
        b.leadRepeats = repeats / intervals;
        b.leadSkips = skips / intervals;
    }
    if (content && !writing->leadChannels.empty()) {
        // A lead instrument with its own pan overrides the pan of every channel it plays on; -1
        // falls back to the channels.
        const int instrumentPan = content->lead >= 0 ? content->defaultPan[static_cast<size_t>(content->lead)] : -1;
        double pan = 0;
        for (int ch : writing->leadChannels)
            pan += instrumentPan >= 0 ? instrumentPan : content->channelPan[static_cast<size_t>(ch)];
        b.leadPan = pan / static_cast<double>(writing->leadChannels.size());
        // The centre spans 24 to 40 inclusive. The mean decides, so lead channels at 16 and 48
        // average 32 and count as centred.
        b.leadSide = b.leadPan < 24 ? 'L' : b.leadPan > 40 ? 'R' : 'C';
    }
    return b;
}

// Appends one sentence per missed floor, so calling it twice on the same Band lists the misses
// twice.
void checkBand(Band& b) {
    char line[160];
    // Stores whatever the shared buffer holds, so each message must be formatted just before its
    // test. The tests use unrounded values: a fill of 0.446 misses although it prints as 45 %.
    auto miss = [&](bool ok) {
        if (!ok) b.floorsMissed.push_back(line);
    };
    std::snprintf(line, sizeof line, "the spectrum fills %.0f %% of 200 Hz-4 kHz, under 45 %%", 100 * b.spectrum.fill);
    miss(b.spectrum.fill >= 0.45);
    std::snprintf(line, sizeof line, "the two loudest channels hold %.0f %% of the energy, over 51 %%", 100 * b.loudestTwo);
    miss(b.loudestTwo <= 0.51);
    std::snprintf(line, sizeof line, "only %d channels hold 5 %% of the energy or more, under 5", b.channelsOverFive);
    miss(b.channelsOverFive >= 5);
    std::snprintf(line, sizeof line, "150-250 Hz holds %.1f %% of the energy, under 8 %%", 100 * b.spectrum.lowMid);
    miss(b.spectrum.lowMid >= 0.08);
    // A negative ratio is printed as 0 % and misses the floor as well, so a track without chord
    // data is reported here.
    std::snprintf(line, sizeof line, "%.0f %% of %d chord changes off the bar line, under 30 %%", 100 * std::max(0.0, b.offBeatChanges),
                  b.chordChanges);
    miss(b.offBeatChanges >= 0.30);
    std::snprintf(line, sizeof line, "%d channels are one-sided by 30 dB, over 1", b.oneSided);
    miss(b.oneSided <= 1);
    for (const auto& c : b.cymbals) {
        std::snprintf(line, sizeof line, "the %s's tail repeats itself every %.0f ms (correlation %.2f, over 0.2)", c.name.c_str(),
                      1000 * c.repeat.lag, c.repeat.correlation);
        miss(c.repeat.correlation <= 0.2);
    }
}

// Judges what a single track cannot show: at least half the tracks need a singable lead, and each
// lead position needs at least a quarter. Eight tracks need four and two, seven need four and two
// as well. An empty list yields no complaints.
std::vector<std::string> checkBands(const std::vector<Band>& bands) {
    std::vector<std::string> out;
    const int tracks = static_cast<int>(bands.size());
    int singable = 0, left = 0, right = 0, centre = 0;
    for (const auto& b : bands) {
        singable += b.leadRepeats >= 0.05 && b.leadSkips >= 0 && b.leadSkips <= 0.30;
        left += b.leadSide == 'L';
        right += b.leadSide == 'R';
        centre += b.leadSide == 'C';
    }
    if (2 * singable < tracks)
        out.push_back("the lead repeats 5 % of its notes and skips 3-4 semitones in at most 30 % of its intervals in only " +
                      std::to_string(singable) + " of " + std::to_string(tracks) + " tracks");
    // Two of the eight tracks on each side of the stage, in proportion for fewer.
    for (const auto& [count, side] : {std::pair{left, "left of centre"}, std::pair{right, "right of centre"}, std::pair{centre, "centred"}})
        if (4 * count < tracks) out.push_back(std::string("the lead stands ") + side + " in only " + std::to_string(count) + " of " + std::to_string(tracks) + " tracks");
    return out;
}

// The column titles line up with the widths in bandRow's format, so the two must change together.
std::string bandHeader() {
    return "track                 fill 150-250  top2 ch>5% 1side cymbal  lag  chg  off1   rep  skip  pan side";
}

std::string bandRow(const std::string& name, const Band& b) {
    // Both forms are five characters wide, which keeps the columns aligned when a value is absent.
    auto share = [](double v) {
        char s[16] = "    -";
        if (v >= 0) std::snprintf(s, sizeof s, "%4.0f%%", 100 * v);
        return std::string(s);
    };
    char cymbal[32] = "     -     -";
    if (b.cymbalRepeat >= 0) {
        // Finds the cymbal behind cymbalRepeat again, because the Band keeps the highest
        // correlation but not whose it was, and the lag must come from the same one.
        const auto worst = std::max_element(b.cymbals.begin(), b.cymbals.end(),
                                            [](const CymbalTail& x, const CymbalTail& y) { return x.repeat.correlation < y.repeat.correlation; });
        std::snprintf(cymbal, sizeof cymbal, "%6.2f %4.0f", b.cymbalRepeat, 1000 * worst->repeat.lag);
    }
    char changes[16] = "   -";
    // Tests the ratio rather than the count because bandOf sets the two together.
    if (b.offBeatChanges >= 0) std::snprintf(changes, sizeof changes, "%4d", b.chordChanges);
    char pan[16] = "   -";
    if (b.leadPan >= 0) std::snprintf(pan, sizeof pan, "%4.0f", b.leadPan);
    char line[256];
    std::snprintf(line, sizeof line, "%-20s %s  %s %s %5d %5d %s %s %s %s %s %s    %c", name.c_str(), share(b.spectrum.fill).c_str(),
                  share(b.spectrum.lowMid).c_str(), share(b.loudestTwo).c_str(), b.channelsOverFive, b.oneSided, cymbal, changes,
                  share(b.offBeatChanges).c_str(), share(b.leadRepeats).c_str(), share(b.leadSkips).c_str(), pan, b.leadSide);
    return line;
}

// Joins the cymbals into one line, such as "Song: Ride (note 60) 0.12 at 250 ms, Hat (note 66) too
// short to repeat". The separator depends on whether anything was written yet, and a track without
// cymbals gives an empty string, without even its name.
std::string cymbalsLine(const std::string& name, const Band& b) {
    std::string s;
    for (const auto& c : b.cymbals) {
        char part[128];
        if (c.repeat.lag > 0)
            std::snprintf(part, sizeof part, "%s %s (note %d) %.2f at %.0f ms", s.empty() ? ":" : ",", c.name.c_str(), c.note,
                          c.repeat.correlation, 1000 * c.repeat.lag);
        else
            std::snprintf(part, sizeof part, "%s %s (note %d) too short to repeat", s.empty() ? ":" : ",", c.name.c_str(), c.note);
        s += part;
    }
    return s.empty() ? s : name + s;
}

}  // namespace albumcheck
