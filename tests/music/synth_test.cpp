// The synthesiser's promises: band limits per keyboard band, seamless loops, one-shots that
// start and end at zero without DC, and the same bytes on every run.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <stdexcept>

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

TEST(Synth, RendersTheSameEveryTime) {
    EXPECT_EQ(synth::snare("a", {}).data, synth::snare("a", {}).data);
    EXPECT_EQ(synth::metal("a", {}).data, synth::metal("a", {}).data);
    EXPECT_EQ(synth::pad("a", {}).samples[0].data, synth::pad("a", {}).samples[0].data);
}

}  // namespace
