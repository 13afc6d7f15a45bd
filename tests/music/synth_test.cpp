// The synthesiser's promises: band limits per keyboard band, seamless loops, one-shots that
// start and end at zero without DC, cymbal tails that never repeat (on the samples and as the
// engine plays the kit), and the same bytes on every run.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <stdexcept>

#include "album_check.h"
#include "fft.h"
#include "songs/album.h"
#include "synth.h"

namespace {

// Largest step between neighbouring frames inside the data, and the step across the loop seam.
struct Steps {
    int inside = 0, seam = 0;
};
Steps steps(const it::Sample& s) {
    Steps out;
    for (size_t i = 1; i < s.data.size(); ++i) out.inside = std::max(out.inside, std::abs(s.data[i] - s.data[i - 1]));
    if (s.loop) out.seam = std::abs(s.data[s.loopBegin] - s.data[s.loopEnd - 1]);
    return out;
}

// Highest harmonic of a single-cycle loop holding at least 1/1000 of the strongest one's level.
int highestHarmonic(const it::Sample& s) {
    const size_t n = s.data.size();
    std::vector<double> mags(n / 2);
    for (size_t k = 1; k < n / 2; ++k) {
        std::complex<double> acc;
        for (size_t i = 0; i < n; ++i)
            acc += std::polar(static_cast<double>(s.data[i]), -2 * std::numbers::pi * static_cast<double>(k * i) / static_cast<double>(n));
        mags[k] = std::abs(acc);
    }
    const double top = *std::max_element(mags.begin(), mags.end());
    int highest = 0;
    for (size_t k = 1; k < mags.size(); ++k)
        if (mags[k] > top / 1000) highest = static_cast<int>(k);
    return highest;
}

TEST(Synth, ToneBandsStayBelowNyquistAtEveryNote) {
    for (auto wave : {synth::Wave::Saw, synth::Wave::Square, synth::Wave::Pulse12, synth::Wave::Triangle}) {
        const auto set = synth::tone("t", {wave, 64, 0, 24, 100});
        ASSERT_GT(set.samples.size(), 2u);
        for (int note = 24; note <= 100; ++note) {
            const auto& s = set.samples[static_cast<size_t>(set.sampleForNote[static_cast<size_t>(note)])];
            ASSERT_TRUE(s.loop);
            // One cycle a loop: the sample's rate over its length is middle C.
            EXPECT_NEAR(s.c5Speed / static_cast<double>(s.data.size()), synth::middleC, 0.01);
            const double topHz = highestHarmonic(s) * synth::noteHz(note);
            EXPECT_LT(topHz, 20000.0) << "note " << note;
        }
    }
}

// An ensemble's loops hold several detuned voices; their sharpest one's top harmonic stays under
// 20 kHz at every note of the range, and the loops keep the harmonics a band can hold.
TEST(Synth, EnsembleBandsStayBelowNyquistAtEveryNote) {
    for (int voices : {1, 5}) {
        const auto set = synth::ensemble("e", {.wave = synth::Wave::Saw, .maxHarmonics = 30, .voices = voices,
                                                .cyclesPerLoop = 32, .lowNote = 36, .highNote = 96});
        ASSERT_GT(set.samples.size(), 2u);
        for (size_t i = 0; i < set.samples.size(); ++i) {
            const auto& s = set.samples[i];
            ASSERT_TRUE(s.loop);
            // The bins of the loop: bin j sounds at j x (rate / loop length) x (note / middle C).
            const double binHz = s.c5Speed / static_cast<double>(s.data.size()) / synth::middleC;
            const int top = highestHarmonic(s);
            for (int note = 36; note <= 96; ++note)
                if (set.sampleForNote[static_cast<size_t>(note)] == static_cast<int>(i))
                    EXPECT_LT(top * binHz * synth::noteHz(note), 20000.0) << "note " << note;
            // The lowest band keeps the harmonics asked for.
            if (i == 0) EXPECT_GT(top * binHz * synth::noteHz(36), 25 * synth::noteHz(36));
        }
    }
    EXPECT_THROW(synth::ensemble("e", {.voices = 2}), std::invalid_argument);
}

// A choir's vowel lifts the harmonics under its formants: "ah" near 730 Hz over those near
// 1800 Hz, where "ee" has a trough; without a vowel the saw simply falls.
TEST(Synth, EnsembleVowelsShapeTheHarmonics) {
    auto levelNear = [](synth::Vowel vowel, double hz) {
        const auto set = synth::ensemble("e", {.voices = 1, .cyclesPerLoop = 8, .vowel = vowel, .lowNote = 48, .highNote = 59});
        const auto& s = set.samples[0];
        const size_t n = s.data.size();
        const double bandHz = synth::noteHz(53);   // the band's middle note places the formants
        const int k = static_cast<int>(std::lround(hz / bandHz));
        std::complex<double> acc;
        for (size_t i = 0; i < n; ++i)
            acc += std::polar(static_cast<double>(s.data[i]), -2 * std::numbers::pi * static_cast<double>(k * 8 * i) / static_cast<double>(n));
        return std::abs(acc) * k;   // undo the saw's 1/k
    };
    EXPECT_GT(levelNear(synth::Vowel::Ah, 730), 3 * levelNear(synth::Vowel::Ah, 1800));
    EXPECT_LT(levelNear(synth::Vowel::Ee, 1300), 0.3 * levelNear(synth::Vowel::Ee, 2290));
    EXPECT_NEAR(levelNear(synth::Vowel::None, 730), levelNear(synth::Vowel::None, 1800), 0.05 * levelNear(synth::Vowel::None, 730));
}

// Short notes stop after some fraction of a cycle; a tone's sample starts where those
// fractions average out, so a run of short notes leaves no DC: the running sum over a cycle
// averages near zero, where starting at the pulse's edge would not.
TEST(Synth, TonesStartWhereCutNotesLeaveNoDc) {
    for (auto wave : {synth::Wave::Pulse25, synth::Wave::Pulse12, synth::Wave::Saw, synth::Wave::Sine}) {
        const auto s = synth::tone("t", {wave, 16, 0, 60, 72}).samples[0];
        double run = 0, total = 0, peak = 0;
        for (auto v : s.data) {
            total += run + v / 2.0;
            run += v;
            peak = std::max(peak, std::abs(run));
        }
        // Within the step one frame makes; a start at the pulse's edge is off by a third of the peak.
        EXPECT_LT(std::abs(total) / static_cast<double>(s.data.size()), 0.06 * peak) << static_cast<int>(wave);
    }
}

TEST(Synth, LoopsAreSeamless) {
    const std::vector<it::Sample> loops = {
        synth::tone("saw", {synth::Wave::Saw, 48, 0, 36, 60}).samples[0],
        synth::tone("breathing", {synth::Wave::Saw, 24, 0, 48, 59, 8, 2}).samples[0],
        synth::pad("pad", {synth::Wave::Saw, 10, 3, 96, 6}).samples[0],
        synth::ensemble("strings", {.voices = 5}).samples[1],
        synth::ensemble("choir", {.wave = synth::Wave::Triangle, .vowel = synth::Vowel::Oo}).samples[0],
        synth::fm("bell", {1, 7, 2, 1.0, 3.0, 0.05, 60, 84}).samples[0],
        synth::fm("keys", {1, 1, 1, 1.2, 0, 0, 48, 72}).samples[0],
        synth::metal("metal", {}),
    };
    for (const auto& s : loops) {
        const Steps st = steps(s);
        EXPECT_LE(st.seam, st.inside) << s.name;
        EXPECT_LT(s.loopBegin, s.loopEnd) << s.name;
        EXPECT_EQ(s.loopEnd, s.data.size()) << s.name;
    }
}

// A morphing tone darkens over its attack cycles and then loops a single cycle at the darker
// roll-off: a loop of several cycles would repeat every few milliseconds and add sidebands.
TEST(Synth, MorphingToneSettlesIntoASingleCycleLoop) {
    const auto s = synth::tone("breathing", {synth::Wave::Saw, 24, 0, 48, 59, 8, 2}).samples[0];
    const size_t frames = s.data.size() / 9;
    EXPECT_NEAR(s.c5Speed / static_cast<double>(frames), synth::middleC, 0.01);
    EXPECT_EQ(s.loopEnd - s.loopBegin, frames);
    EXPECT_EQ(s.loopBegin, 8 * frames);
    // Share of a cycle's energy above the fourth harmonic.
    auto upperShare = [&](size_t cycle) {
        double upper = 0, all = 0;
        for (size_t k = 1; k < frames / 2; ++k) {
            std::complex<double> acc;
            for (size_t i = 0; i < frames; ++i)
                acc += std::polar(static_cast<double>(s.data[cycle * frames + i]),
                                  -2 * std::numbers::pi * static_cast<double>(k * i) / static_cast<double>(frames));
            all += std::norm(acc);
            if (k > 4) upper += std::norm(acc);
        }
        return upper / all;
    };
    EXPECT_LT(upperShare(4), 0.8 * upperShare(0));
    EXPECT_LT(upperShare(8), 0.5 * upperShare(0));
    // The glide has all but arrived when the loop takes over.
    EXPECT_LT(upperShare(7) - upperShare(8), 0.1 * (upperShare(0) - upperShare(8)));
    EXPECT_THROW(synth::tone("none", {synth::Wave::Saw, 24, 0, 48, 59, 0, 2}), std::invalid_argument);
}

TEST(Synth, OneShotsStartAndEndAtZeroWithoutDc) {
    const std::vector<it::Sample> shots = {
        synth::kick("kick", {}), synth::snare("snare", {}), synth::clap("clap", {}), synth::tom("tom", {}),
    };
    for (const auto& s : shots) {
        ASSERT_FALSE(s.loop);
        EXPECT_LE(std::abs(s.data.front()), 64) << s.name;
        EXPECT_EQ(s.data.back(), 0) << s.name;
        double sum = 0;
        int peak = 0;
        for (auto v : s.data) {
            sum += v;
            peak = std::max(peak, std::abs(static_cast<int>(v)));
        }
        EXPECT_LT(std::abs(sum / static_cast<double>(s.data.size())), 0.01 * peak) << s.name;
        EXPECT_GT(peak, 30000) << s.name;   // normalised: the 8-bit form keeps its resolution
    }
}

// Plays a sample at its own rate for `seconds` as a tracker does (through its loop, forwards
// or back and forth) under a fade with time constant `fade`, as an instrument's envelope.
std::vector<double> play(const it::Sample& s, double seconds, double fade) {
    const size_t frames = static_cast<size_t>(seconds * s.c5Speed);
    std::vector<double> out;
    long at = 0, step = 1;
    for (size_t i = 0; i < frames; ++i) {
        if (at >= static_cast<long>(s.data.size())) break;
        out.push_back(s.data[static_cast<size_t>(at)] * std::exp(-static_cast<double>(i) / s.c5Speed / fade));
        at += step;
        if (s.loop && !s.pingPong && at == static_cast<long>(s.loopEnd)) at = s.loopBegin;
        if (s.loop && s.pingPong && at == static_cast<long>(s.loopEnd)) at = s.loopEnd - 2, step = -1;
        if (s.loop && s.pingPong && step < 0 && at < static_cast<long>(s.loopBegin)) at = s.loopBegin + 1, step = 1;
    }
    return out;
}

// The largest normalised self-correlation of the tail x[from..] at any lag from 30 to 500 ms
// (or to half the tail's length, so that the stretches compared overlap by at least half): sum
// x[n] x[n+lag] over the root of the two stretches' energies.
double worstSelfCorrelation(const std::vector<double>& x, double rate, size_t from) {
    const size_t n = x.size() - from;
    const size_t size = [&] { size_t p = 1; while (p < 2 * n) p *= 2; return p; }();
    std::vector<std::complex<double>> f(size);
    for (size_t i = 0; i < n; ++i) f[i] = x[from + i];
    dsp::fft(f);
    for (auto& v : f) v = std::norm(v);
    dsp::fft(f, true);
    std::vector<double> energy(n + 1, 0.0);   // energy[i]: sum of the first i squares
    for (size_t i = 0; i < n; ++i) energy[i + 1] = energy[i] + x[from + i] * x[from + i];
    const auto lowest = static_cast<size_t>(0.03 * rate);
    const size_t highest = std::min(static_cast<size_t>(0.5 * rate), n / 2);
    double worst = 0;
    for (size_t lag = lowest; lag <= highest; ++lag) {
        const double head = energy[n - lag], tail = energy[n] - energy[lag];
        if (head <= 0 || tail <= 0) continue;
        worst = std::max(worst, std::abs(f[lag].real() / static_cast<double>(size)) / std::sqrt(head * tail));
    }
    return worst;
}

TEST(Synth, CymbalTailsNeverRepeat) {
    struct Case {
        const char* what;
        synth::CymbalSpec spec;
        double fade;   // the instrument's envelope on a looped wash
    };
    const Case cases[] = {
        {"one-shot", {.seconds = 0.8, .decaySeconds = 0.25}, 10},
        {"held wash", {.seconds = 0.6, .loopSeconds = 0.3, .decaySeconds = 0.08, .metallic = 0.6}, 0.6},
        {"ride's cup", {.seconds = 0.5, .loopSeconds = 0.3, .bell = 0.8, .bellSeconds = 0.06, .rate = 24000}, 0.5},
        {"shaker", {.seconds = 0.16, .attackSeconds = 0.02, .decaySeconds = 0.035, .grain = 0.85}, 10},
        {"bright partials", {.seconds = 1.0, .decaySeconds = 0.4, .metallic = 1.5, .partialWidthHz = 60}, 10},
    };
    for (const auto& c : cases) {
        const auto s = synth::cymbal(c.what, c.spec);
        const auto note = play(s, 2.5, c.fade);
        const double worst = worstSelfCorrelation(note, s.c5Speed, static_cast<size_t>(0.03 * s.c5Speed));
        EXPECT_LE(worst, 0.2) << c.what;
    }
    // What the measure is for: a 93 ms noise loop under a crash's envelope repeats exactly.
    const auto loop = synth::metal("metal", {});
    EXPECT_GT(worstSelfCorrelation(play(loop, 2.4, 0.6), loop.c5Speed, 1323), 0.99);
}

TEST(Synth, CymbalsAreEightBitNoiseWithoutDc) {
    const auto oneShot = synth::cymbal("shot", {});
    const auto held = synth::cymbal("held", {.seconds = 0.5, .loopSeconds = 0.3});
    for (const auto* s : {&oneShot, &held}) {
        EXPECT_FALSE(s->sixteenBit) << s->name;
        EXPECT_LE(std::abs(s->data.front()), 64) << s->name;
        double sum = 0, peak = 0;
        for (auto v : s->data) sum += v, peak = std::max(peak, std::abs(static_cast<double>(v)));
        EXPECT_LT(std::abs(sum) / static_cast<double>(s->data.size()), 0.01 * peak) << s->name;
    }
    EXPECT_FALSE(oneShot.loop);
    EXPECT_EQ(oneShot.data.back(), 0);
    ASSERT_TRUE(held.loop);
    EXPECT_TRUE(held.pingPong);
    EXPECT_EQ(held.loopEnd, held.data.size());
    EXPECT_EQ(held.loopEnd - held.loopBegin, static_cast<std::uint32_t>(0.3 * 32000));
    // The loop holds a steady wash: its two halves carry the same energy.
    double first = 0, second = 0;
    const size_t mid = (held.loopBegin + held.loopEnd) / 2;
    for (size_t i = held.loopBegin; i < held.loopEnd; ++i) (i < mid ? first : second) += std::pow(held.data[i], 2);
    EXPECT_NEAR(first / second, 1.0, 0.15);
    EXPECT_THROW(synth::cymbal("x", {.seconds = 0.3, .loopSeconds = 0.3}), std::invalid_argument);
    EXPECT_THROW(synth::cymbal("x", {.rate = 4000}), std::invalid_argument);
}

// The kit's cymbals as the engine plays them, one note alone in a module, for kits tinted
// dark, plain and bright: every tail stays unrepeated for as long as it rings.
TEST(Synth, KitCymbalsRingUnrepeatedThroughTheEngine) {
    const synth::MetalSpec metals[] = {{4200, 12500, 0.9, 4096, 73}, {}, {8000, 17500, 0.35, 4096, 29}};
    for (const auto& metal : metals) {
        for (char letter : std::string("hoCrRx")) {
            score::Song song("Kit", "Key: C major, 120 BPM.", 120);
            album::KitSounds sounds;
            sounds.metal = metal;
            sounds.shaker = true;
            const auto kit = album::addKit(song, sounds);
            song.drums(song.channel(32), 0, 1, std::string(1, letter), kit);
            const auto rendering = albumcheck::render(it::writeModule(song.finish(32, 48).module));
            std::vector<double> mono(rendering.frames());
            for (size_t i = 0; i < mono.size(); ++i) mono[i] = rendering.stereo[2 * i] + rendering.stereo[2 * i + 1];
            // The tail: from 30 ms after the onset to where the note has fallen 50 dB under its peak.
            size_t onset = 0, end = 0;
            double peak = 0;
            for (size_t i = 0; i < mono.size(); ++i) peak = std::max(peak, std::abs(mono[i]));
            ASSERT_GT(peak, 0.01) << letter;
            while (std::abs(mono[onset]) < peak * 1e-3) ++onset;
            for (size_t i = onset; i < mono.size(); ++i)
                if (std::abs(mono[i]) > peak * 0.00316) end = i;
            mono.resize(end + 1);
            const auto from = onset + static_cast<size_t>(0.03 * albumcheck::rate);
            ASSERT_GT(mono.size(), from + static_cast<size_t>(0.05 * albumcheck::rate)) << letter;
            EXPECT_LE(worstSelfCorrelation(mono, albumcheck::rate, from), 0.2) << letter << " tinted " << metal.lowHz;
        }
    }
}

TEST(Synth, RendersTheSameEveryTime) {
    EXPECT_EQ(synth::snare("a", {}).data, synth::snare("a", {}).data);
    EXPECT_EQ(synth::metal("a", {}).data, synth::metal("a", {}).data);
    EXPECT_EQ(synth::pad("a", {}).samples[0].data, synth::pad("a", {}).samples[0].data);
    EXPECT_EQ(synth::cymbal("a", {.grain = 0.5}).data, synth::cymbal("a", {.grain = 0.5}).data);
}

}  // namespace
