/*
 * Renders modules with libopenmpt and measures how well a captured recording matches them. Both
 * sides are first brought to mono floats at the same scale. alignReference() and
 * locateInReference() then slide a window of one signal over the other through bestMatch(), and
 * fitOver() takes the resulting offset to judge gain and likeness over a longer stretch. Frame
 * counts assume 44100 Hz, so a capture at another rate would not line up.
 */
#include "desktop/music_reference.h"

#include "core/resources.h"

#include <libopenmpt/libopenmpt.hpp>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

constexpr int sampleRate = 44100;

// The player's settings: windowed-sinc interpolation, volume ramping, sample-exact seeking,
// played once.
void configure(openmpt::module& module) {
    module.set_render_param(openmpt::module::RENDER_INTERPOLATIONFILTER_LENGTH, 8);
    module.set_repeat_count(0);
    module.ctl_set_boolean("seek.sync_samples", true);
}

double dotProduct(const float* a, const float* b, std::size_t n) {
    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i) sum += static_cast<double>(a[i]) * b[i];
    return sum;
}

// The position in [earliest, latest] of `haystack` where `needle` (window frames, energy
// needleEnergy) matches best by normalised correlation.
Alignment bestMatch(const std::vector<float>& haystack, long earliest, long latest, const float* needle,
                    double needleEnergy, std::size_t window) {
    Alignment best{0, 0.0};
    if (needleEnergy <= 0.0) return best;
    for (long at = std::max(earliest, 0L); at <= latest; ++at) {
        // Later positions would overrun the haystack too, so the search can end here.
        if (static_cast<std::size_t>(at) + window > haystack.size()) break;
        const float* h = &haystack[static_cast<std::size_t>(at)];
        const double cross = dotProduct(h, needle, window);
        // This also skips silent stretches, whose zero energy would otherwise make the division
        // below 0 / 0.
        if (cross <= 0.0) continue;
        const double c = cross / std::sqrt(dotProduct(h, h, window) * needleEnergy);
        if (c > best.correlation) best = {at, c};
    }
    return best;
}

}  // namespace

// The result has the full requested length even if the module ends sooner; the rest stays silent.
// 1.5 s gives 66150 frames. The libopenmpt constructor throws on data it cannot load.
std::vector<float> renderModule(const std::uint8_t* data, std::size_t size, double startSeconds, double seconds) {
    std::ostringstream quiet;
    openmpt::module module(data, size, quiet);
    configure(module);
    if (startSeconds > 0) module.set_position_seconds(startSeconds);
    const auto frames = static_cast<std::size_t>(seconds * sampleRate);
    std::vector<float> left(frames), right(frames), mono(frames, 0.0f);
    std::size_t done = 0;
    while (done < frames) {
        // read() may deliver fewer frames than asked, so `done` advances by what arrived; 0 means
        // the song is over.
        const std::size_t n = module.read(sampleRate, std::min<std::size_t>(4096, frames - done), left.data() + done,
                                          right.data() + done);
        if (n == 0) break;
        done += n;
    }
    for (std::size_t i = 0; i < done; ++i) mono[i] = (left[i] + right[i]) * 0.5f;
    return mono;
}

double moduleSeconds(const std::uint8_t* data, std::size_t size) {
    std::ostringstream quiet;
    openmpt::module module(data, size, quiet);
    configure(module);
    return module.get_duration_seconds();
}

// Dividing by 2 * 32768 averages the channels and scales 16-bit samples at once: 16384 on both
// sides gives 0.5.
std::vector<float> monoOf(const StereoCapture& capture) {
    std::vector<float> mono(capture.frames());
    for (std::size_t i = 0; i < mono.size(); ++i)
        mono[i] = (static_cast<float>(capture.samples[i * 2]) + static_cast<float>(capture.samples[i * 2 + 1])) /
                  (2.0f * 32768.0f);
    return mono;
}

Alignment alignReference(const std::vector<float>& capture, const std::vector<float>& reference, long earliest,
                         long latest, double skipSeconds, std::size_t window) {
    // The loudest window carries the most to match on.
    const auto first = static_cast<std::size_t>(skipSeconds * sampleRate);
    const std::size_t span = std::min(reference.size(), first + static_cast<std::size_t>(2 * sampleRate));
    std::size_t anchor = first;
    double loudest = 0.0;
    // Steps of a quarter window, 512 frames for 2048, let neighbouring windows overlap, so a loud
    // passage is not split between two of them.
    for (std::size_t start = first; start + window <= span; start += window / 4) {
        const double e = dotProduct(&reference[start], &reference[start], window);
        if (e > loudest) {
            loudest = e;
            anchor = start;
        }
    }
    const auto a = static_cast<long>(anchor);
    // The anchor lies `a` frames into the reference, so the search range moves by `a` and the
    // result moves back. With the anchor at 5000 and a match at capture frame 6200, the offset is
    // 1200. If the reference was silent, the correlation is 0 and the offset means nothing.
    Alignment found = bestMatch(capture, earliest + a, latest + a, &reference[anchor], loudest, window);
    found.offset -= a;
    return found;
}

Alignment locateInReference(const std::vector<float>& capture, std::size_t first, const std::vector<float>& reference,
                            long earliest, long latest, std::size_t window) {
    if (first + window > capture.size()) return {};
    const float* needle = &capture[first];
    return bestMatch(reference, earliest, latest, needle, dotProduct(needle, needle, window), window);
}

Fit fitOver(const std::vector<float>& capture, const std::vector<float>& reference, long offset, std::size_t first,
            std::size_t count) {
    // Capture frame f plays reference frame f - offset: with offset 1200, frame 3000 plays 1800. A
    // range that leaves either signal gives a zero Fit, not a partial one.
    const long refFirst = static_cast<long>(first) - offset;
    if (refFirst < 0 || first + count > capture.size() || static_cast<std::size_t>(refFirst) + count > reference.size())
        return {};
    const float* c = &capture[first];
    const float* r = &reference[static_cast<std::size_t>(refFirst)];
    const double cr = dotProduct(c, r, count);
    const double rr = dotProduct(r, r, count);
    const double cc = dotProduct(c, c, count);
    if (rr <= 0.0 || cc <= 0.0) return {};
    // A capture at exactly half the reference's level gives gain 0.5 and correlation 1: volume
    // affects the first but not the second.
    return {cr / rr, cr / std::sqrt(rr * cc)};
}

std::vector<float> trackReference(int track, double startSeconds, double seconds) {
    ByteBuffer module;
    // Resource ids follow the track number, from 102 for track 0 to 109 for track 7.
    if (!loadResource(102 + static_cast<unsigned>(track), "IT", module)) return {};
    return renderModule(module.data(), module.size(), startSeconds, seconds);
}

double trackSeconds(int track) {
    ByteBuffer module;
    if (!loadResource(102 + static_cast<unsigned>(track), "IT", module)) return 0.0;
    return moduleSeconds(module.data(), module.size());
}
