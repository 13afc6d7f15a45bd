#include "synth.h"

#include "fft.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <stdexcept>

namespace synth {
namespace {

constexpr double pi = std::numbers::pi;
constexpr double topHz = 19000;   // highest harmonic a tonal sample may hold at its top note

// xorshift32: the same noise on every machine.
class Noise {
public:
    explicit Noise(unsigned seed) : state_(seed * 2654435761u + 0x9E3779B9u) {
        if (state_ == 0) state_ = 1;
    }
    double next() {  // uniform in [-1, 1)
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<double>(state_) / 2147483648.0 - 1.0;
    }

private:
    std::uint32_t state_;
};

// Fourier coefficient (cosine, sine) of harmonic k of a wave with peak level about 1.
std::complex<double> harmonic(Wave wave, int k) {
    const double dk = k;
    auto pulse = [&](double duty) {
        return std::complex<double>(std::sin(2 * pi * dk * duty) / (pi * dk),
                                    (1 - std::cos(2 * pi * dk * duty)) / (pi * dk)) * 2.0;
    };
    switch (wave) {
    case Wave::Sine:
        return {0, k == 1 ? 1.0 : 0.0};
    case Wave::Triangle:
        return {0, k % 2 ? 8 / (pi * pi * dk * dk) * ((k / 2) % 2 ? -1 : 1) : 0.0};
    case Wave::Saw:
        return {0, 2 / (pi * dk)};
    case Wave::Square:
        return pulse(0.5);
    case Wave::Pulse25:
        return pulse(0.25);
    case Wave::Pulse12:
        return pulse(0.125);
    case Wave::Organ: {
        static constexpr double bars[] = {0, 1.0, 0.55, 0.4, 0.25, 0, 0.14, 0, 0.1};
        return {0, k < 9 ? bars[k] : 0.0};
    }
    case Wave::Hollow:  // odd harmonics with a soft fall: between a triangle and a square
        return {0, k % 2 ? 1.0 / std::pow(dk, 1.5) : 0.0};
    }
    return {};
}

double rolloff(double brightness, int k) {
    if (brightness <= 0) return 1.0;
    const double r = k / brightness;
    return 1.0 / std::sqrt(1.0 + r * r * r * r);
}

int nextPowerOfTwo(int n) {
    int p = 1;
    while (p < n) p *= 2;
    return p;
}

// Converts to 16-bit, `fullScale` in the input reaching full scale; with 0 the peak reaches
// 0.95 of it.
std::vector<std::int16_t> toPcm(const std::vector<double>& x, double fullScale = 0) {
    double m = 0;
    for (double v : x) m = std::max(m, std::abs(v));
    const double scale = fullScale > 0 ? 32767.0 / fullScale : m > 0 ? 0.95 * 32767.0 / m : 0.0;
    std::vector<std::int16_t> out(x.size());
    for (size_t i = 0; i < x.size(); ++i)
        out[i] = static_cast<std::int16_t>(std::lround(std::clamp(x[i] * scale, -32767.0, 32767.0)));
    return out;
}

// `fullScale`: the input level that maps to full scale; 0 scales the input's peak to 0.95 of it.
it::Sample loopedSample(const std::string& name, const std::vector<double>& data, size_t loopBegin,
                        double c5Speed, double fullScale = 0) {
    it::Sample s;
    s.name = name;
    s.data = toPcm(data, fullScale);
    s.c5Speed = static_cast<std::uint32_t>(std::lround(c5Speed));
    s.loop = true;
    s.loopBegin = static_cast<std::uint32_t>(loopBegin);
    s.loopEnd = static_cast<std::uint32_t>(data.size());
    return s;
}

// `cycles` cycles of `frames` frames each holding harmonics 1..H of the wave, each harmonic's
// level gliding once (raised cosine) from its `brightness` roll-off to its `morphBrightness` one.
std::vector<double> cycles(Wave wave, int frames, int cycles, int harmonics, double brightness, double morphBrightness,
                           int offset = 0) {
    const size_t total = static_cast<size_t>(frames) * static_cast<size_t>(cycles);
    std::vector<double> x(total, 0.0);
    for (int k = 1; k <= harmonics; ++k) {
        const auto c = harmonic(wave, k);
        if (std::abs(c) == 0) continue;
        const double from = rolloff(brightness, k), to = rolloff(morphBrightness, k);
        for (size_t n = 0; n < total; ++n) {
            const double w = cycles > 1 ? 0.5 - 0.5 * std::cos(pi * static_cast<double>(n) / static_cast<double>(total)) : 0.0;
            const double ph = 2 * pi * k * static_cast<double>(n + static_cast<size_t>(offset)) / frames;
            x[n] += (from + (to - from) * w) * (c.real() * std::cos(ph) + c.imag() * std::sin(ph));
        }
    }
    return x;
}

// The frame of a cycle to start from so that notes stopped after any part of a cycle leave the
// least DC behind: where the running sum of the cycle from there averages zero.
int quietStart(const std::vector<double>& cycle) {
    const int n = static_cast<int>(cycle.size());
    int best = 0;
    double bestBias = std::numeric_limits<double>::max();
    for (int s = 0; s < n; ++s) {
        double run = 0, total = 0;
        for (int i = 0; i < n; ++i) {
            const double v = cycle[static_cast<size_t>((s + i) % n)];
            total += run + v / 2;   // the sum up to the middle of frame i
            run += v;
        }
        if (std::abs(total) < bestBias) {
            bestBias = std::abs(total);
            best = s;
        }
    }
    return best;
}

// Octave bands over [low, high]; each with the harmonic count its top note allows.
struct Band {
    int low, high, harmonics;
};
std::vector<Band> bands(int low, int high, int maxHarmonics) {
    if (low < 0 || high > 119 || low > high) throw std::invalid_argument("synth: note range out of order");
    std::vector<Band> out;
    for (int lo = low; lo <= high; lo += 12) {
        const int hi = std::min(high, lo + 11);
        // A little headroom above the top note for vibrato and slides.
        const int h = std::clamp(static_cast<int>(topHz / (noteHz(hi) * 1.06)), 1, maxHarmonics);
        if (!out.empty() && out.back().harmonics == h)
            out.back().high = hi;
        else
            out.push_back({lo, hi, h});
    }
    return out;
}

void mapBand(SampleSet& set, const Band& b, int index, bool first, bool last) {
    const int from = first ? 0 : b.low;
    const int to = last ? 119 : b.high;
    for (int n = from; n <= to; ++n) set.sampleForNote[static_cast<size_t>(n)] = index;
}

// Windowed-sinc low-pass (Blackman) with cutoff `cutoff` cycles per input frame, then every
// `factor`-th frame. Frames outside the input count as 0.
std::vector<double> lowpassDecimate(const std::vector<double>& x, int factor, double cutoff) {
    const int half = 12 * factor;
    std::vector<double> h(static_cast<size_t>(2 * half + 1));
    double sum = 0;
    for (int i = -half; i <= half; ++i) {
        const double sinc = i == 0 ? 2 * cutoff : std::sin(2 * pi * cutoff * i) / (pi * i);
        const double w = 0.42 + 0.5 * std::cos(pi * i / half) + 0.08 * std::cos(2 * pi * i / half);
        h[static_cast<size_t>(i + half)] = sinc * w;
        sum += sinc * w;
    }
    for (double& v : h) v /= sum;
    std::vector<double> y(x.size() / static_cast<size_t>(factor));
    for (size_t n = 0; n < y.size(); ++n) {
        const long centre = static_cast<long>(n) * factor;
        double acc = 0;
        for (int i = -half; i <= half; ++i) {
            const long j = centre + i;
            if (j >= 0 && j < static_cast<long>(x.size())) acc += h[static_cast<size_t>(i + half)] * x[static_cast<size_t>(j)];
        }
        y[n] = acc;
    }
    return y;
}

// One-pole filters, state carried across calls within one render.
struct OnePole {
    double a = 0, z = 0;
    static OnePole lowpass(double hz, double rate) { return {1 - std::exp(-2 * pi * hz / rate), 0}; }
    double low(double x) { return z += a * (x - z); }
    double high(double x) { return x - low(x); }
};

// A second-order section (the usual audio-cookbook forms), its coefficients settable between frames.
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    enum class Kind { Low, High, Band };
    void set(Kind kind, double hz, double q, double rate) {
        const double w = 2 * pi * hz / rate, c = std::cos(w), alpha = std::sin(w) / (2 * q);
        const double a0 = 1 + alpha;
        switch (kind) {
        case Kind::Low: b0 = b2 = (1 - c) / 2 / a0; b1 = (1 - c) / a0; break;
        case Kind::High: b0 = b2 = (1 + c) / 2 / a0; b1 = -(1 + c) / a0; break;
        case Kind::Band: b0 = alpha / a0; b1 = 0; b2 = -alpha / a0; break;
        }
        a1 = -2 * c / a0;
        a2 = (1 - alpha) / a0;
    }
    double run(double x) {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// Finishes a one-shot: removes DC, ramps the first frames up from 0 and the last ones down.
it::Sample oneShot(const std::string& name, std::vector<double> x, int rate, double fullScale = 0) {
    OnePole dc = OnePole::lowpass(12, rate);
    for (double& v : x) v = dc.high(v);
    const size_t n = x.size();
    const size_t rampIn = std::max<size_t>(2, static_cast<size_t>(rate / 2000));
    const size_t rampOut = n / 6;
    for (size_t i = 0; i < rampIn && i < n; ++i) x[i] *= static_cast<double>(i) / rampIn;
    for (size_t i = 0; i < rampOut; ++i) {
        const double g = 0.5 - 0.5 * std::cos(pi * static_cast<double>(i) / rampOut);
        x[n - 1 - i] *= g;
    }
    x.back() = 0;
    it::Sample s;
    s.name = name;
    s.data = toPcm(x, fullScale);
    s.c5Speed = static_cast<std::uint32_t>(rate);
    return s;
}

// Renders a one-shot at four times its rate and brings it down band-limited.
template <typename Voice>
std::vector<double> renderOversampled(double seconds, int rate, Voice voice) {
    constexpr int factor = 4;
    const double hiRate = static_cast<double>(rate) * factor;
    const size_t frames = static_cast<size_t>(seconds * hiRate);
    std::vector<double> x(frames);
    for (size_t i = 0; i < frames; ++i) x[i] = voice(static_cast<double>(i) / hiRate, hiRate);
    return lowpassDecimate(x, factor, 0.45 / factor);
}

}  // namespace

double noteHz(int note) { return middleC * std::pow(2.0, (note - 60) / 12.0); }

SampleSet single(it::Sample sample) {
    SampleSet set;
    set.samples.push_back(std::move(sample));
    set.sampleForNote.fill(0);
    return set;
}

SampleSet tone(const std::string& name, const ToneSpec& spec) {
    if (spec.morphCycles < 1) throw std::invalid_argument("synth: a tone needs at least one cycle");
    SampleSet set;
    const auto list = bands(spec.lowNote, spec.highNote, spec.maxHarmonics);
    for (size_t i = 0; i < list.size(); ++i) {
        const Band& b = list[i];
        const int frames = nextPowerOfTwo(std::max(32, 4 * b.harmonics));
        // The timbre moves once, then one cycle loops: a loop of several cycles would repeat a
        // few milliseconds apart and buzz with sidebands.
        const double heldBrightness = spec.morphCycles > 1 ? spec.morphBrightness : spec.brightness;
        const int start = quietStart(cycles(spec.wave, frames, 1, b.harmonics, heldBrightness, heldBrightness));
        auto x = cycles(spec.wave, frames, spec.morphCycles, b.harmonics, spec.brightness, spec.morphBrightness, start);
        if (spec.morphCycles > 1) {
            const auto held = cycles(spec.wave, frames, 1, b.harmonics, spec.morphBrightness, spec.morphBrightness, start);
            x.insert(x.end(), held.begin(), held.end());
        }
        const size_t loopBegin = x.size() - static_cast<size_t>(frames);
        set.samples.push_back(loopedSample(name + " " + std::to_string(i + 1), x, loopBegin, frames * middleC));
        mapBand(set, b, static_cast<int>(i), i == 0, i + 1 == list.size());
    }
    return set;
}

namespace {

// `frames` frames holding `cycles` cycles of the centre voice and, for 3 or 5 voices, cycles
// +-1 and +-2 of the others, quieter and at fixed random phases; harmonic k of each weighted
// by `gain(k)`.
template <typename Gain>
std::vector<double> detuned(Wave wave, int harmonics, int voices, int cycles, int frames, Gain gain) {
    if (voices != 1 && voices != 3 && voices != 5) throw std::invalid_argument("synth: detuned voices must be 1, 3 or 5");
    static constexpr int offsets[] = {0, -1, 1, -2, 2};
    static constexpr double levels[] = {1.0, 0.8, 0.8, 0.55, 0.55};
    std::vector<double> x(static_cast<size_t>(frames), 0.0);
    Noise phases(7);
    for (int v = 0; v < voices; ++v) {
        const int voiceCycles = cycles + offsets[v];
        for (int k = 1; k <= harmonics; ++k) {
            const auto c = harmonic(wave, k) * gain(k) * levels[v];
            if (std::abs(c) == 0) continue;
            const double shift = v == 0 ? 0.0 : pi * phases.next();
            for (int n = 0; n < frames; ++n) {
                const double ph = 2 * pi * static_cast<double>(k) * voiceCycles * n / frames + shift;
                x[static_cast<size_t>(n)] += c.real() * std::cos(ph) + c.imag() * std::sin(ph);
            }
        }
    }
    return x;
}

// A vowel's formant peaks: the weight of a harmonic at `hz`.
double formant(Vowel vowel, double hz) {
    struct Peak {
        double hz, level, width;
    };
    static constexpr Peak ah[] = {{730, 1.0, 160}, {1090, 0.6, 200}, {2440, 0.35, 300}};
    static constexpr Peak oo[] = {{300, 1.0, 120}, {870, 0.4, 180}, {2240, 0.15, 300}};
    static constexpr Peak ee[] = {{270, 1.0, 120}, {2290, 0.5, 260}, {3010, 0.4, 300}};
    const Peak* peaks = vowel == Vowel::Ah ? ah : vowel == Vowel::Oo ? oo : vowel == Vowel::Ee ? ee : nullptr;
    if (!peaks) return 1.0;
    double g = 0.08;
    for (int i = 0; i < 3; ++i) g += peaks[i].level * std::exp(-std::pow((hz - peaks[i].hz) / peaks[i].width, 2));
    return g;
}

}  // namespace

SampleSet pad(const std::string& name, const PadSpec& spec) {
    const int period = nextPowerOfTwo(std::max(16, 3 * spec.harmonics));
    const auto x = detuned(spec.wave, spec.harmonics, spec.voices, spec.cyclesPerLoop, period * spec.cyclesPerLoop,
                           [&](int k) { return rolloff(spec.brightness, k); });
    SampleSet set;
    set.samples.push_back(loopedSample(name, x, 0, period * middleC));
    set.sampleForNote.fill(0);
    return set;
}

SampleSet ensemble(const std::string& name, const EnsembleSpec& spec) {
    if (spec.cyclesPerLoop < 8) throw std::invalid_argument("synth: an ensemble loop needs at least 8 cycles");
    SampleSet set;
    const auto list = bands(spec.lowNote, spec.highNote, spec.maxHarmonics);
    const int spread = spec.voices == 5 ? 2 : spec.voices == 3 ? 1 : 0;
    for (size_t i = 0; i < list.size(); ++i) {
        const Band& b = list[i];
        // The sharpest voice runs `spread` cycles a loop ahead: its top harmonic must fit too.
        const int harmonics = std::max(1, b.harmonics * spec.cyclesPerLoop / (spec.cyclesPerLoop + spread));
        // Frames a cycle: just over two a harmonic, so the loop stays short.
        const int period = std::max(16, (5 * harmonics + 1) / 2);
        const double bandHz = noteHz((b.low + b.high) / 2);
        const auto x = detuned(spec.wave, harmonics, spec.voices, spec.cyclesPerLoop, period * spec.cyclesPerLoop, [&](int k) {
            return rolloff(spec.brightness, k) * formant(spec.vowel, k * bandHz);
        });
        set.samples.push_back(loopedSample(name + " " + std::to_string(i + 1), x, 0, period * middleC));
        mapBand(set, b, static_cast<int>(i), i == 0, i + 1 == list.size());
    }
    return set;
}

SampleSet fm(const std::string& name, const FmSpec& spec) {
    SampleSet set;
    const int loopCycles = spec.modulatorDenominator;
    const double modRatio = static_cast<double>(spec.modulatorNumerator) / spec.modulatorDenominator;
    // Sidebands reach about (index + 2) modulator steps above the carrier.
    const double reach = spec.carrierRatio + (std::max(spec.index, spec.attackIndex) + 2) * modRatio;
    const int maxHarmonics = std::max(4, static_cast<int>(std::ceil(reach)));
    const auto list = bands(spec.lowNote, spec.highNote, maxHarmonics);
    constexpr int over = 8;
    for (size_t i = 0; i < list.size(); ++i) {
        const Band& b = list[i];
        const int period = nextPowerOfTwo(std::max(32, 3 * b.harmonics));
        const double bandHz = noteHz((b.low + b.high) / 2);
        const int attackCycles = spec.attackSeconds > 0
                                     ? loopCycles * static_cast<int>(std::ceil(spec.attackSeconds * bandHz / loopCycles))
                                     : 0;
        // Enough constant cycles before the loop that the filter sees only the steady tone there.
        const int settle = spec.attackSeconds > 0 ? loopCycles * 2 : 0;
        const int total = attackCycles + settle + 3 * loopCycles;
        const int hiPeriod = period * over;
        std::vector<double> hi(static_cast<size_t>(total) * hiPeriod);
        const double fallCycles = attackCycles;
        for (size_t n = 0; n < hi.size(); ++n) {
            const double t = static_cast<double>(n) / hiPeriod;  // in carrier-base cycles
            double index = spec.index;
            if (fallCycles > 0 && t < fallCycles) {
                const double f = 1 - t / fallCycles;
                index += (spec.attackIndex - spec.index) * f * f;
            }
            hi[n] = std::sin(2 * pi * spec.carrierRatio * t + index * std::sin(2 * pi * modRatio * t));
        }
        const auto lo = lowpassDecimate(hi, over, (b.harmonics + 0.5) / hiPeriod);
        const size_t loopBegin = static_cast<size_t>(attackCycles + settle + loopCycles) * period;
        const size_t loopEnd = loopBegin + static_cast<size_t>(loopCycles) * period;
        std::vector<double> data;
        if (attackCycles > 0) {
            // The attack runs straight into the steady loop, whose copy starts where it ends.
            data.assign(lo.begin(), lo.begin() + static_cast<long>(loopEnd));
            set.samples.push_back(loopedSample(name + " " + std::to_string(i + 1), data, loopBegin, period * middleC));
        } else {
            data.assign(lo.begin() + static_cast<long>(loopBegin), lo.begin() + static_cast<long>(loopEnd));
            set.samples.push_back(loopedSample(name + " " + std::to_string(i + 1), data, 0, period * middleC));
        }
        mapBand(set, b, static_cast<int>(i), i == 0, i + 1 == list.size());
    }
    return set;
}

it::Sample kick(const std::string& name, const KickSpec& spec) {
    Noise noise(11);
    double phase = 0;
    OnePole clickFilter = OnePole::lowpass(3000, spec.rate * 4.0);
    auto x = renderOversampled(spec.seconds, spec.rate, [&](double t, double rate) {
        const double hz = spec.endHz + (spec.startHz - spec.endHz) * std::exp(-t / spec.sweepSeconds);
        phase += 2 * pi * hz / rate;
        const double body = std::sin(phase) * std::exp(-t / spec.decaySeconds);
        const double click = clickFilter.low(noise.next()) * spec.click * std::exp(-t / 0.004);
        return std::tanh(spec.drive * (body + click)) / std::tanh(spec.drive);
    });
    return oneShot(name, std::move(x), spec.rate);
}

it::Sample snare(const std::string& name, const SnareSpec& spec) {
    Noise noise(23);
    const double hiRate = spec.rate * 4.0;
    OnePole hp = OnePole::lowpass(spec.noiseHighpassHz, hiRate);
    OnePole lp = OnePole::lowpass(spec.noiseLowpassHz, hiRate);
    double p1 = 0, p2 = 0;
    auto x = renderOversampled(spec.seconds, spec.rate, [&](double t, double rate) {
        const double bend = 1 + 0.5 * std::exp(-t / 0.01);
        p1 += 2 * pi * spec.lowHz * bend / rate;
        p2 += 2 * pi * spec.highHz * bend / rate;
        const double body = (std::sin(p1) + 0.6 * std::sin(p2)) * std::exp(-t / spec.toneSeconds);
        const double n = lp.low(hp.high(noise.next())) * spec.noiseLevel * 2.2 * std::exp(-t / spec.noiseSeconds);
        return std::tanh(1.3 * (0.7 * body + n));
    });
    return oneShot(name, std::move(x), spec.rate);
}

it::Sample clap(const std::string& name, const ClapSpec& spec) {
    Noise noise(31);
    const double hiRate = spec.rate * 4.0;
    OnePole hp = OnePole::lowpass(spec.centreHz * 0.6, hiRate);
    OnePole lp = OnePole::lowpass(spec.centreHz * 2.2, hiRate);
    auto x = renderOversampled(spec.seconds, spec.rate, [&](double t, double) {
        double env = 0;
        for (double start : {0.0, 0.011, 0.023})
            if (t >= start) env = std::max(env, std::exp(-(t - start) / 0.0045));
        if (t >= 0.031) env = std::max(env, 0.85 * std::exp(-(t - 0.031) / spec.tailSeconds));
        return lp.low(hp.high(noise.next())) * env;
    });
    return oneShot(name, std::move(x), spec.rate);
}

it::Sample tom(const std::string& name, const TomSpec& spec) {
    Noise noise(43);
    double phase = 0;
    auto x = renderOversampled(spec.seconds, spec.rate, [&](double t, double rate) {
        const double hz = spec.hz * (1 + (spec.bendRatio - 1) * std::exp(-t / 0.03));
        phase += 2 * pi * hz / rate;
        const double body = (std::sin(phase) + 0.25 * std::sin(2 * phase)) * std::exp(-t / spec.decaySeconds);
        const double skin = noise.next() * 0.25 * std::exp(-t / 0.012);
        return std::tanh(1.4 * (body + skin));
    });
    return oneShot(name, std::move(x), spec.rate);
}

it::Sample metal(const std::string& name, const MetalSpec& spec) {
    constexpr double rate = 44100;
    const size_t n = static_cast<size_t>(nextPowerOfTwo(spec.frames));
    const double binHz = rate / static_cast<double>(n);
    std::vector<std::complex<double>> bins(n);
    Noise noise(spec.seed);
    for (size_t k = 1; k < n / 2; ++k) {
        const double hz = static_cast<double>(k) * binHz;
        const double rise = std::pow(hz / spec.lowHz, 4);
        const double fall = std::pow(hz / spec.highHz, 6);
        const double mag = rise / (1 + rise) / (1 + fall);
        const double ph = pi * noise.next();
        bins[k] = std::polar(mag, ph);
    }
    // Inharmonic square partials (odd harmonics), each rounded onto the loop's bin grid.
    static constexpr double partials[] = {205.3, 304.4, 369.6, 522.7, 540.0, 800.0};
    for (double f : partials) {
        for (int h = 1; h < 60; h += 2) {
            const double hz = f * h;
            if (hz > 18000) break;
            const double rise = std::pow(hz / spec.lowHz, 4);
            const double weight = rise / (1 + rise) * spec.metallic * 6.0 / h;
            const auto k = static_cast<size_t>(std::lround(hz / binHz));
            bins[k] += std::polar(weight, pi * noise.next());
        }
    }
    for (size_t k = 1; k < n / 2; ++k) bins[n - k] = std::conj(bins[k]);
    dsp::fft(bins, true);
    std::vector<double> x(n);
    for (size_t i = 0; i < n; ++i) x[i] = bins[i].real();
    return loopedSample(name, x, 0, rate);
}

it::Sample cymbal(const std::string& name, const CymbalSpec& spec) {
    if (spec.rate < 8000 || spec.rate > 48000) throw std::invalid_argument("synth: cymbal rate outside 8000..48000");
    if (spec.seconds <= 0 || spec.loopSeconds < 0 || spec.loopSeconds >= spec.seconds)
        throw std::invalid_argument("synth: a cymbal's loop must lie inside it");
    const double rate = spec.rate, top = 0.45 * rate;
    const size_t n = static_cast<size_t>(spec.seconds * rate);
    const bool looped = spec.loopSeconds > 0;
    const size_t loopBegin = looped ? n - static_cast<size_t>(spec.loopSeconds * rate) : n;
    const double held = static_cast<double>(loopBegin) / rate;
    // A fall with time constant `tau`; in a looped sample it reaches exactly 0 where the loop
    // begins, so everything the loop holds is steady.
    auto fall = [&](double t, double tau) {
        if (!looped) return std::exp(-t / tau);
        const double end = std::exp(-held / tau);
        return std::max(0.0, (std::exp(-t / tau) - end) / (1 - end));
    };
    // Each part is filtered noise of unit RMS before its envelope.
    auto unit = [](std::vector<double> x) {
        double e = 0;
        for (double v : x) e += v * v;
        const double rms = std::sqrt(e / static_cast<double>(std::max<size_t>(1, x.size())));
        if (rms > 0)
            for (double& v : x) v /= rms;
        return x;
    };
    Noise noise(spec.seed * 977 + 5);
    using Kind = Biquad::Kind;

    // The wash: high-passed noise under a low-pass that falls from bright to dark, with
    // beads when grainy.
    std::vector<double> wash(n);
    {
        Biquad hp1, hp2, lp1, lp2;
        hp1.set(Kind::High, std::min(spec.lowHz, top), 0.707, rate);
        hp2 = hp1;
        double bead = 0;
        const double beadFall = std::exp(-1 / (0.0015 * rate));
        for (size_t i = 0; i < n; ++i) {
            const double t = static_cast<double>(i) / rate;
            if (i % 16 == 0) {
                const double hz = std::min(top, spec.darkHz + (spec.brightHz - spec.darkHz) * fall(t, spec.darkenSeconds));
                lp1.set(Kind::Low, hz, 0.6, rate);
                lp2.set(Kind::Low, hz, 0.9, rate);
            }
            double v = lp2.run(lp1.run(hp2.run(hp1.run(noise.next()))));
            if (spec.grain > 0) {
                bead *= beadFall;
                if (noise.next() > 1 - 2 * 900 / rate) bead = std::max(bead, 0.4 + 0.6 * std::abs(noise.next()));
                v *= 1 - spec.grain + spec.grain * 2.5 * bead;
            }
            wash[i] = v;
        }
    }
    wash = unit(std::move(wash));

    // Narrow resonances driven by noise: partials that ring without a fixed phase.
    auto resonances = [&](double baseHz, double widthHz, const std::vector<std::pair<double, double>>& modes) {
        std::vector<double> x(n, 0.0);
        for (const auto& [ratio, level] : modes) {
            const double hz = baseHz * ratio;
            if (hz >= top) break;
            Biquad band;
            band.set(Kind::Band, hz, hz / widthHz, rate);
            const double gain = level / std::sqrt(widthHz);   // equal levels for equal widths
            for (size_t i = 0; i < n; ++i) x[i] += gain * band.run(noise.next());
        }
        return unit(std::move(x));
    };
    // A plate's modes: close, inharmonic, thinning upwards.
    static const std::vector<std::pair<double, double>> plateModes = {
        {1.0, 1.0},   {1.47, 0.9},  {1.83, 0.85}, {2.27, 0.8}, {2.61, 0.75}, {3.08, 0.7},  {3.51, 0.66},
        {4.15, 0.62}, {4.72, 0.58}, {5.31, 0.55}, {5.93, 0.52}, {6.74, 0.5}, {7.58, 0.47}, {8.41, 0.45},
        {9.37, 0.42}, {10.6, 0.4},  {11.9, 0.38}, {13.3, 0.36}, {14.8, 0.34}, {16.5, 0.32}};
    static const std::vector<std::pair<double, double>> cupModes = {{1.0, 1.0}, {2.32, 0.7}, {4.25, 0.45}, {6.63, 0.3}};
    const auto plate = spec.metallic > 0 ? resonances(spec.partialHz, spec.partialWidthHz, plateModes) : std::vector<double>(n, 0.0);
    const auto cup = spec.bell > 0 ? resonances(spec.bellHz, spec.bellWidthHz, cupModes) : std::vector<double>(n, 0.0);

    // The click: the strike's full-band noise.
    std::vector<double> x(n);
    Biquad clickTop;
    clickTop.set(Kind::High, std::min(1500.0, top), 0.707, rate);
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double rise = spec.attackSeconds > 0 && t < spec.attackSeconds ? 0.5 - 0.5 * std::cos(pi * t / spec.attackSeconds) : 1.0;
        const double ring = looped ? spec.heldLevel + (1 - spec.heldLevel) * fall(t, spec.decaySeconds) : fall(t, spec.decaySeconds);
        const double click = spec.strike * fall(t, spec.strikeSeconds) * clickTop.run(noise.next()) * 1.7;
        x[i] = rise * (ring * (wash[i] + spec.metallic * plate[i]) + click + spec.bell * fall(t, spec.bellSeconds) * cup[i]);
    }
    // The level: the first 100 ms at a fixed RMS, so that a hit's loudness follows its spec and
    // not where its noise happens to peak; the rare peak past 0.8 of full scale is rounded off.
    {
        const size_t span = std::min(n, static_cast<size_t>(0.1 * rate));
        double e = 0;
        for (size_t i = 0; i < span; ++i) e += x[i] * x[i];
        const double scale = e > 0 ? 0.2 / std::sqrt(e / static_cast<double>(span)) : 0.0;
        for (double& v : x) {
            v *= scale;
            if (std::abs(v) > 0.8) v = std::copysign(0.8 + 0.2 * std::tanh((std::abs(v) - 0.8) / 0.2), v);
        }
    }
    it::Sample s;
    if (looped) {
        // No ramp at the end: the loop turns there. Every part is already free of DC.
        const size_t rampIn = std::max<size_t>(2, static_cast<size_t>(rate / 2000));
        for (size_t i = 0; i < rampIn && i < n; ++i) x[i] *= static_cast<double>(i) / static_cast<double>(rampIn);
        s = loopedSample(name, x, loopBegin, rate, 1.0);
        s.pingPong = true;
    } else {
        s = oneShot(name, std::move(x), spec.rate, 1.0);
    }
    s.sixteenBit = false;
    return s;
}

}  // namespace synth
