// The generator: what goes into a track's file. A kit offers more drums than a song plays; the
// ones it never plays, and the samples only they hold, stay out, and the notes that remain
// still play what they played.
#include <gtest/gtest.h>

#include <cmath>

#include "album_check.h"
#include "generate.h"
#include "track_character.h"

namespace {

// A kit whose ride and toms are never played, a tone added after it, and hats and a crash.
score::Composition kitSong() {
    score::Song s("Kit", "Key: C major, 120 BPM.", 120);
    album::KitSounds sounds;
    sounds.shaker = true;
    const auto kit = album::addKit(s, sounds);
    score::InstrumentSpec spec;
    spec.name = "Sine";
    spec.sound = synth::tone("sine", {synth::Wave::Sine, 1, 0, 24, 96});
    const int sine = s.instrument(spec);
    s.drums(s.channel(32), 0, 16, "k...h.o.x...C...", kit);
    s.melody(s.channel(32), 0, "C5:8 G5:8", score::Voice{sine, 48});
    return s.finish(64, 48);
}

TEST(Generate, LeavesOutWhatIsNeverPlayed) {
    const auto whole = kitSong().module;
    const auto bytes = album::generate({"Kit", "kit.it", kitSong});
    const auto content = albumcheck::readContent(bytes);
    // Kept: kick, the hats (closed and open share a sample), crash, shaker, sine.
    EXPECT_EQ(content.instrumentNames, (std::vector<std::string>{"Kick", "Closed hat", "Open hat", "Crash", "Shaker", "Sine"}));
    EXPECT_EQ(content.samples.size(), 4u + synth::tone("sine", {synth::Wave::Sine, 1, 0, 24, 96}).samples.size());
    EXPECT_LT(content.samples.size(), whole.samples.size());
    // The notes still reach the same sounds: the whole module and the pruned one render alike.
    auto full = whole;
    full.mixVolume = 48;
    const auto a = albumcheck::render(it::writeModule(full));
    const auto b = albumcheck::render(bytes);
    ASSERT_EQ(a.frames(), b.frames());
    double energyA = 0, energyB = 0, diff = 0;
    for (size_t i = 0; i < a.stereo.size(); ++i) {
        energyA += a.stereo[i] * a.stereo[i];
        energyB += b.stereo[i] * b.stereo[i];
    }
    // The generator sets its own mix volume, so compare the shapes after matching the levels.
    const double g = std::sqrt(energyA / energyB);
    for (size_t i = 0; i < a.stereo.size(); ++i) diff += std::pow(a.stereo[i] - g * b.stereo[i], 2);
    EXPECT_LT(diff, 1e-4 * energyA);
}

}  // namespace
