#include "track_sound.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace albumcheck {
namespace {

constexpr double middleC = 261.6255653005986;

double db(double a, double b) { return a > 0 && b > 0 ? 10 * std::log10(a / b) : (a > 0 ? 99.0 : -99.0); }

// Fourth-order Butterworth high-pass or low-pass as two sections.
std::vector<Biquad> fourthOrder(double hz, bool high) {
    if (high) return {Biquad::highpass(hz, 0.5412, rate), Biquad::highpass(hz, 1.3066, rate)};
    return {Biquad::lowpass(hz, 0.5412, rate), Biquad::lowpass(hz, 1.3066, rate)};
}

// One channel (0 left, 1 right, 2 their sum) of interleaved stereo through `chain`.
std::vector<double> filtered(const std::vector<float>& stereo, int channel, std::vector<Biquad> chain) {
    std::vector<double> out(stereo.size() / 2);
    for (size_t i = 0; i < out.size(); ++i) {
        double v = channel == 2 ? stereo[2 * i] + stereo[2 * i + 1] : stereo[2 * i + static_cast<size_t>(channel)];
        for (auto& f : chain) v = f.run(v);
        out[i] = v;
    }
    return out;
}

double energy(const std::vector<double>& v, size_t from, size_t to) {
    double e = 0;
    for (size_t i = from; i < std::min(to, v.size()); ++i) e += v[i] * v[i];
    return e;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// dB the treble share moves for a note at `onset`, from the whole and the high-passed signal.
double moveAt(const std::vector<double>& all, const std::vector<double>& treble, double onset) {
    const auto at = [&](double seconds) { return static_cast<size_t>(std::max(0.0, (onset + seconds) * rate)); };
    // 20 ms windows from 30 ms and from 370 ms after the onset.
    const double early = energy(all, at(0.030), at(0.050)), late = energy(all, at(0.370), at(0.390));
    const double earlyTreble = energy(treble, at(0.030), at(0.050)), lateTreble = energy(treble, at(0.370), at(0.390));
    const double quiet = 0.020 * rate * 1e-8;   // -80 dBFS
    if (early < quiet || late < quiet || earlyTreble <= 0 || lateTreble <= 0) return 0;
    return db(lateTreble / late, earlyTreble / early);
}

}  // namespace

double loopSidebands(const std::vector<float>& loop, int cycles) {
    const size_t n = loop.size();
    if (n < 4 || cycles < 1) return -120;
    // The spectrum of the loop repeated forever: lines at multiples of one loop's frequency.
    std::vector<double> cosine(n), sine(n);
    for (size_t i = 0; i < n; ++i) {
        cosine[i] = std::cos(2 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n));
        sine[i] = std::sin(2 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n));
    }
    std::vector<double> power(n / 2 + 1, 0);
    for (size_t m = 1; m <= n / 2; ++m) {
        double re = 0, im = 0;
        size_t phase = 0;
        for (size_t i = 0; i < n; ++i) {
            re += loop[i] * cosine[phase];
            im -= loop[i] * sine[phase];
            phase += m;
            if (phase >= n) phase -= n;
        }
        power[m] = re * re + im * im;
    }
    // Lines between the harmonics within 10 dB of them are the tone's own (an FM tone whose
    // ratio is not whole repeats only after several cycles of its pitch): the loop then holds
    // fewer periods of the tone than of the pitch.
    for (int k = cycles; k >= 1; --k) {
        if (cycles % k) continue;
        double harmonics = 0, between = 0;
        for (size_t m = 1; m < power.size(); ++m) (m % static_cast<size_t>(k) == 0 ? harmonics : between) += power[m];
        if (harmonics <= 0) continue;
        const double ratio = between > 0 ? std::max(-120.0, db(between, harmonics)) : -120.0;
        if (ratio <= -10) return ratio;
    }
    return -120;
}

double brightnessMove(const std::vector<float>& stereo, double onset) {
    const auto all = filtered(stereo, 2, {});
    const auto treble = filtered(stereo, 2, fourthOrder(2500, true));
    return moveAt(all, treble, onset);
}

double bandSide(const std::vector<float>& stereo, double lowHz, double highHz) {
    std::vector<Biquad> chain;
    if (lowHz > 0) chain = fourthOrder(lowHz, true);
    if (highHz > 0)
        for (const auto& f : fourthOrder(highHz, false)) chain.push_back(f);
    const auto left = filtered(stereo, 0, chain), right = filtered(stereo, 1, chain);
    return db(energy(left, 0, left.size()), energy(right, 0, right.size()));
}

Sound soundOf(const std::vector<std::uint8_t>& module, const Rendering& mix, const Content& content, const Writing& writing) {
    Sound s;
    s.stage = bandSide(mix.stereo, 4000, 0) - bandSide(mix.stereo, 120, 1000);
    s.rmsBalance = bandSide(mix.stereo, 0, 0);

    // The loops of every sample a lead instrument plays.
    for (size_t i = 0; i < content.instrumentNames.size(); ++i) {
        std::string name = content.instrumentNames[i];
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        if (name.find("lead") == std::string::npos) continue;
        for (int index : content.instrumentSamples[i]) {
            const auto& smp = content.samples[static_cast<size_t>(index)];
            if (!smp.loop || smp.data.empty() || smp.loopEnd - smp.loopBegin > 32768) continue;
            const std::vector<float> loop(smp.data.begin() + static_cast<long>(smp.loopBegin), smp.data.begin() + static_cast<long>(smp.loopEnd));
            // The sample sounds at the pitch of the note that plays it: C-5 speed over middle C
            // is its period in frames.
            const int cycles = std::max(1, static_cast<int>(std::lround(static_cast<double>(loop.size()) * middleC / smp.c5Speed)));
            s.sidebands = std::max(s.sidebands, loopSidebands(loop, cycles));
        }
    }

    if (writing.leadChannels.empty()) {
        s.floorsMissed.push_back("no lead to listen to");
        return s;
    }
    const auto lead = render(module, {}, writing.leadChannels);
    s.leadSide = bandSide(lead.stereo, 0, 0);
    const auto all = filtered(lead.stereo, 2, {});
    const auto treble = filtered(lead.stereo, 2, fourthOrder(2500, true));
    std::vector<double> moves;
    for (const auto& n : writing.lead)
        if (n.seconds >= 0.4) moves.push_back(std::abs(moveAt(all, treble, n.start)));
    s.heldNotes = static_cast<int>(moves.size());
    s.brightnessMove = median(moves);

    char line[128];
    std::snprintf(line, sizeof line, "lead loops with sidebands at %.0f dB", s.sidebands);
    if (s.sidebands > -50) s.floorsMissed.push_back(line);
    std::snprintf(line, sizeof line, "treble and body sides differ by %.1f dB", s.stage);
    if (std::abs(s.stage) > 2) s.floorsMissed.push_back(line);
    std::snprintf(line, sizeof line, "plain RMS left minus right %.2f dB", s.rmsBalance);
    if (std::abs(s.rmsBalance) > 1.5) s.floorsMissed.push_back(line);
    return s;
}

std::vector<std::string> checkSounds(const std::vector<Sound>& sounds) {
    std::vector<std::string> out;
    int moving = 0, right = 0;
    for (const auto& s : sounds) {
        moving += s.heldNotes > 0 && s.brightnessMove >= 3;
        right += s.leadSide <= -1;
    }
    const int tracks = static_cast<int>(sounds.size());
    // Six of the eight, three of the eight, in proportion for fewer tracks.
    if (4 * moving < 3 * tracks)
        out.push_back("the lead's treble moves 3 dB in held notes in only " + std::to_string(moving) + " of " + std::to_string(tracks) + " tracks");
    if (8 * right < 3 * tracks)
        out.push_back("the lead stands right of centre in only " + std::to_string(right) + " of " + std::to_string(tracks) + " tracks");
    return out;
}

std::string soundHeader() { return "track                 held  move  loops  stage    rms   lead"; }

std::string soundRow(const std::string& name, const Sound& s) {
    char line[160];
    std::snprintf(line, sizeof line, "%-20s  %4d %5.1f %6.0f %6.1f %6.2f %6.1f", name.c_str(), s.heldNotes, s.brightnessMove,
                  s.sidebands, s.stage, s.rmsBalance, s.leadSide);
    return line;
}

}  // namespace albumcheck
