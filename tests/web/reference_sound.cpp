// What the web page must play, made natively, as 16-bit stereo little-endian files in the folder
// named by the argument:
//   track1.s16        the first seconds of track 1 at the player's starting volume, rendered by
//                     the mixer without threads (the way the page's audio thread runs it) in the
//                     page's blocks, the AudioWorklet's render quanta;
//   track1-end.s16    the last seconds of track 1 and
//   track2-start.s16  the first seconds of track 2, each rendered whole by libopenmpt as the
//                     desktop program renders it, at the starting volume: where one track ends
//                     and the next begins, which a gapless change plays with nothing between.
#include "audio/module_mixer.h"
#include "platform/resources.h"
#include "tests/support/module_render.h"

#include <algorithm>
#include <exception>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {
constexpr int rate = 44100;
constexpr int seconds = 20;
constexpr int endSeconds = 10;
constexpr int startSeconds = 6;
constexpr float startingVolume = 0.5f;
constexpr unsigned firstTrack = 102;
constexpr unsigned secondTrack = 103;
constexpr std::size_t quantumFrames = 128;

bool write(const std::filesystem::path& file, const std::int16_t* samples, std::size_t count) {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(samples), static_cast<std::streamsize>(count * sizeof(std::int16_t)));
    if (out) return true;
    std::fprintf(stderr, "reference_sound: could not write %s\n", file.string().c_str());
    return false;
}

bool writeTrackStart(const std::filesystem::path& file) {
    const auto module = platform::findResource(firstTrack, "IT");
    ModuleMixer mixer(rate);
    const MusicHandle music = mixer.load(module.data(), module.size());
    if (music == 0) {
        std::fprintf(stderr, "reference_sound: track 1 does not load\n");
        return false;
    }
    mixer.setVolume(music, startingVolume);
    mixer.play(music);
    std::vector<std::int16_t> samples;
    std::vector<std::int16_t> quantum(quantumFrames * 2);
    for (std::size_t done = 0; done < static_cast<std::size_t>(rate) * seconds; done += quantumFrames) {
        mixer.render(quantum.data(), quantumFrames, 0);
        samples.insert(samples.end(), quantum.begin(), quantum.end());
    }
    return write(file, samples.data(), samples.size());
}

// The boundary between tracks 1 and 2: the end of the one and the start of the other.
bool writeTrackChange(const std::filesystem::path& endFile, const std::filesystem::path& startFile) {
    const auto first = platform::findResource(firstTrack, "IT");
    const auto second = platform::findResource(secondTrack, "IT");
    std::vector<std::int16_t> end;
    std::vector<std::int16_t> start;
    try {
        if (!first.empty()) end = renderModule(first.data(), first.size(), startingVolume);
        if (!second.empty()) start = renderModule(second.data(), second.size(), startingVolume);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "reference_sound: libopenmpt cannot render track 1 or 2: %s\n", error.what());
        return false;
    }
    const std::size_t endSamples = std::min<std::size_t>(end.size(), 2 * rate * endSeconds);
    const std::size_t startSamples = std::min<std::size_t>(start.size(), 2 * rate * startSeconds);
    if (endSamples == 0 || startSamples == 0) {
        std::fprintf(stderr, "reference_sound: track 1 or 2 renders no frame\n");
        return false;
    }
    return write(endFile, end.data() + (end.size() - endSamples), endSamples) &&
           write(startFile, start.data(), startSamples);
}

}  // namespace

int main(int argc, char** argv) {
    static_assert(!ModuleMixer::threaded, "the reference is rendered the way the page renders");
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    const bool written = writeTrackStart(folder / "track1.s16") &&
                         writeTrackChange(folder / "track1-end.s16", folder / "track2-start.s16");
    return written ? 0 : 1;
}
