// What the web page must play for track 1, rendered natively by the mixer without threads (the
// way the page's audio thread runs it) in the page's blocks, the AudioWorklet's render quanta:
// the first seconds from the start of the track at the player's starting volume, as 16-bit
// stereo little-endian to the file named by the argument.
#include "audio/module_mixer.h"
#include "platform/resources.h"

#include <cstdio>
#include <fstream>
#include <vector>

namespace {
constexpr int rate = 44100;
constexpr int seconds = 20;
constexpr float startingVolume = 0.5f;
constexpr unsigned firstTrack = 102;
constexpr std::size_t quantumFrames = 128;
}  // namespace

int main(int argc, char** argv) {
    static_assert(!ModuleMixer::threaded, "the reference is rendered the way the page renders");
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT.s16\n", argv[0]);
        return 2;
    }
    const auto module = platform::findResource(firstTrack, "IT");
    ModuleMixer mixer(rate);
    const MusicHandle music = mixer.load(module.data(), module.size());
    if (music == 0) {
        std::fprintf(stderr, "reference_sound: track 1 does not load\n");
        return 1;
    }
    mixer.setVolume(music, startingVolume);
    mixer.play(music);
    std::vector<std::int16_t> samples(quantumFrames * 2);
    std::ofstream out(argv[1], std::ios::binary);
    for (std::size_t done = 0; done < static_cast<std::size_t>(rate) * seconds; done += quantumFrames) {
        mixer.render(samples.data(), quantumFrames, 0);
        out.write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(samples.size() * 2));
    }
    return out ? 0 : 1;
}
