// The album measurements: BS.1770 loudness on the reference signals of EBU Tech 3341, and the
// peak, DC and silence figures on signals built to show them.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "album_check.h"
#include "track_character.h"

namespace {

constexpr int rate = albumcheck::rate;

// Appends `seconds` of a stereo sine (same on both channels) at `dbfs` peak.
void sine(std::vector<float>& out, double seconds, double dbfs, double hz = 1000) {
    const double amp = std::pow(10.0, dbfs / 20);
    const size_t frames = static_cast<size_t>(seconds * rate);
    for (size_t i = 0; i < frames; ++i) {
        const auto v = static_cast<float>(amp * std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / rate));
        out.push_back(v);
        out.push_back(v);
    }
}

void silence(std::vector<float>& out, double seconds) { out.resize(out.size() + 2 * static_cast<size_t>(seconds * rate), 0.0f); }

TEST(Loudness, MatchesTheReferenceSignals) {
    struct Case {
        const char* what;
        std::vector<std::pair<double, double>> parts;   // seconds, dBFS
        double lufs;
    };
    const std::vector<Case> cases = {
        {"1 kHz at -23 dBFS", {{20, -23}}, -23.0},
        {"1 kHz at -33 dBFS", {{20, -33}}, -33.0},
        {"quiet ends below the relative gate", {{10, -36}, {60, -23}, {10, -36}}, -23.0},
        {"and below the absolute gate", {{10, -72}, {10, -36}, {60, -23}, {10, -36}, {10, -72}}, -23.0},
    };
    for (const auto& c : cases) {
        std::vector<float> x;
        for (auto [seconds, db] : c.parts) sine(x, seconds, db);
        EXPECT_NEAR(albumcheck::integratedLoudness(x, rate), c.lufs, 0.1) << c.what;
    }
    std::vector<float> quiet;
    silence(quiet, 5);
    EXPECT_LT(albumcheck::integratedLoudness(quiet, rate), -70.0);
}

TEST(Loudness, WeighsLowAndHighFrequencies) {
    // K-weighting: 40 Hz counts for less than 1 kHz, 6 kHz for more.
    std::vector<float> low, mid, high;
    sine(low, 5, -20, 40);
    sine(mid, 5, -20, 1000);
    sine(high, 5, -20, 6000);
    const double l = albumcheck::integratedLoudness(low, rate);
    const double m = albumcheck::integratedLoudness(mid, rate);
    const double h = albumcheck::integratedLoudness(high, rate);
    EXPECT_LT(l, m - 0.5);
    EXPECT_GT(h, m + 3.0);
}

TEST(Measure, FindsPeakDcAndSilences) {
    std::vector<float> x;
    silence(x, 0.3);
    sine(x, 2, -6);
    silence(x, 1.5);
    sine(x, 2, -12);
    silence(x, 0.9);   // in the last second: not counted
    for (size_t i = 0; i < x.size(); ++i) x[i] += 0.002f;
    const auto f = albumcheck::measure(x, rate);
    EXPECT_NEAR(f.seconds, 6.7, 1e-3);
    EXPECT_NEAR(f.peakDb, -6.0, 0.05);
    EXPECT_NEAR(f.dcOffset, 0.002, 1e-4);
    EXPECT_NEAR(f.leadingSilence, 0.3, 0.051);
    EXPECT_NEAR(f.longestSilence, 1.5, 0.051);
    EXPECT_NEAR(f.endPeakDb, -54.0, 0.1);   // only the DC is left at the end

    std::vector<float> cut;
    sine(cut, 1, -20);
    EXPECT_NEAR(albumcheck::measure(cut, rate).endPeakDb, -20.0, 0.1);
}

// The picture's halves: alpha 0.3 + 0.7 x level / 15000, capped at 1, compared per 20 ms.
TEST(Character, HalvesApartCountsWindowsWithSound) {
    struct Case {
        const char* what;
        float left, right;
        double share;
    };
    const Case cases[] = {
        {"equal sides", 0.3f, 0.3f, 0.0},
        {"0.1 apart exactly at the edge", 0.1f, 0.1f + 2143.0f / 32768, 1.0},
        {"just under 0.1 apart", 0.1f, 0.1f + 2130.0f / 32768, 0.0},
        {"both above the cap", 0.9f, 0.5f, 0.0},
        {"one side silent", 0.2f, 0.0f, 1.0},
    };
    for (const auto& c : cases) {
        std::vector<float> x;
        for (int i = 0; i < rate / 5; ++i) {   // ten windows of sound, then ten of silence
            x.push_back(c.left);
            x.push_back(c.right);
        }
        silence(x, 0.2);
        EXPECT_NEAR(albumcheck::halvesApart(x, rate), c.share, 1e-9) << c.what;
    }
}

// Loudness range: a steady tone has none; 20 s loud then 20 s 10 dB quieter spans 10 LU, and a
// passage more than 20 LU down is gated out.
TEST(Character, LoudnessRangeFollowsTheSections) {
    std::vector<float> steady;
    sine(steady, 30, -10);
    EXPECT_NEAR(albumcheck::loudnessRange(steady, rate), 0.0, 0.1);
    std::vector<float> two;
    sine(two, 20, -10);
    sine(two, 20, -20);
    EXPECT_NEAR(albumcheck::loudnessRange(two, rate), 10.0, 0.3);
    sine(two, 20, -45);
    EXPECT_NEAR(albumcheck::loudnessRange(two, rate), 10.0, 0.3);
}

}  // namespace
