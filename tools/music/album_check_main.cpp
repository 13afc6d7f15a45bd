// orvanta_albumcheck <dir> [--wav <wav dir>] [--spectrogram <png dir>] [<track number>...]: renders the tracks of the
// album from <dir> (all, or those numbered) as the player would, prints the album table, the
// tables of each track's character, writing and sound, and every floor a track or the album
// misses, and writes each rendering as a 16-bit WAV file into <wav dir> and its spectrogram as
// NN.png into <png dir> when they are given. Exit status 1 when any floor is missed.
//
// orvanta_albumcheck --reference <module>...: measures other trackers' modules (IT, XM, S3M, MOD)
// as the album's tracks are and prints the band's table for them, for comparison.
//
// orvanta_albumcheck <dir> --lead-bars: prints every lead bar of the album's modules (rhythm and
// intervals from the bar's first note, bars from the scores), the form of the reference file
// that later albums are compared against.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <string>

#include "album_report.h"
#include "sonogram.h"
#include "songs/album.h"

namespace {

// 16-bit stereo PCM at the rendering rate, clipped at full scale.
bool writeWav(const std::filesystem::path& path, const std::vector<float>& stereo) {
    std::ofstream out(path, std::ios::binary);
    auto le = [&](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.put(static_cast<char>(v >> (8 * i)));
    };
    const auto dataBytes = static_cast<std::uint32_t>(stereo.size() * 2);
    out.write("RIFF", 4);
    le(36 + dataBytes, 4);
    out.write("WAVEfmt ", 8);
    le(16, 4);
    le(1, 2);
    le(2, 2);
    le(albumcheck::rate, 4);
    le(albumcheck::rate * 4, 4);
    le(4, 2);
    le(16, 2);
    out.write("data", 4);
    le(dataBytes, 4);
    for (float v : stereo) le(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767))), 2);
    return static_cast<bool>(out.flush());
}

int usage() {
    std::cerr << "usage: orvanta_albumcheck <directory holding the .it files> [--wav <directory for WAV files>] "
                 "[--spectrogram <directory for PNG files>] [<track number 1..8>...]\n"
                 "       orvanta_albumcheck <directory holding the .it files> --lead-bars\n"
                 "       orvanta_albumcheck --reference <module file>...\n";
    return 2;
}

bool readModule(const std::filesystem::path& path, std::vector<std::uint8_t>& bytes) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        std::cerr << path.string() << ": cannot open\n";
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return true;
}

int printLeadBars(const std::filesystem::path& dir) {
    const auto& tracks = album::tracks();
    std::puts("# Lead bars of the album: track number, a tab, the bar's length in rows and each onset as");
    std::puts("# \"row in the bar,semitones from the bar's first note\". Made by `orvanta_albumcheck <dir> --lead-bars`.");
    for (size_t t = 0; t < tracks.size(); ++t) {
        std::vector<std::uint8_t> bytes;
        if (!readModule(dir / tracks[t].file, bytes)) return 1;
        const auto composition = tracks[t].compose();
        const auto content = albumcheck::readContent(bytes);
        const auto writing = albumcheck::writingOf(content, composition.material, "");
        for (const auto& bar : writing.bars) std::printf("%zu\t%s\n", t + 1, albumcheck::barShape(bar).c_str());
    }
    return 0;
}

int printReferences(int count, char** paths) {
    std::puts(albumcheck::bandHeader().c_str());
    bool ok = true;
    std::vector<std::string> cymbals;
    for (int i = 0; i < count; ++i) {
        const std::filesystem::path path(paths[i]);
        std::vector<std::uint8_t> bytes;
        if (!readModule(path, bytes)) {
            ok = false;
            continue;
        }
        try {
            const auto band = albumcheck::referenceBand(bytes);
            std::puts(albumcheck::bandRow(path.stem().string().substr(0, 20), band).c_str());
            cymbals.push_back(albumcheck::cymbalsLine(path.filename().string(), band));
        } catch (const std::exception& e) {
            std::cerr << path.string() << ": " << e.what() << "\n";
            ok = false;
        }
    }
    std::puts("cymbal tails, the largest self-correlation from 30 to 500 ms:");
    for (const auto& line : cymbals)
        if (!line.empty()) std::printf("  %s\n", line.c_str());
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    if (std::string(argv[1]) == "--reference") return argc > 2 ? printReferences(argc - 2, argv + 2) : usage();
    if (argc == 3 && std::string(argv[2]) == "--lead-bars") return printLeadBars(argv[1]);
    const auto& tracks = album::tracks();
    std::string wavDir, pngDir;
    std::vector<bool> chosen(tracks.size(), argc == 2);
    bool any = false;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--wav" && i + 1 < argc) {
            wavDir = argv[++i];
            continue;
        }
        if (arg == "--spectrogram" && i + 1 < argc) {
            pngDir = argv[++i];
            continue;
        }
        const size_t n = arg.size() == 1 && arg[0] >= '1' && arg[0] <= '9' ? static_cast<size_t>(arg[0] - '0') : 0;
        if (n < 1 || n > tracks.size()) return usage();
        chosen[n - 1] = true;
        any = true;
    }
    if (!any) std::fill(chosen.begin(), chosen.end(), true);

    // What the songs share is read from their scores.
    std::vector<score::Composition> scores;
    for (const auto& track : tracks) scores.push_back(track.compose());

    std::vector<albumcheck::TrackFile> files;
    std::vector<size_t> numbers;
    bool ok = true;
    for (size_t t = 0; t < tracks.size(); ++t) {
        if (!chosen[t]) continue;
        std::vector<std::uint8_t> bytes;
        if (!readModule(std::filesystem::path(argv[1]) / tracks[t].file, bytes)) {
            ok = false;
            continue;
        }
        files.push_back({tracks[t].title, std::move(bytes), scores[t].material});
        numbers.push_back(t);
    }
    std::set<std::string> reference;
    try {
        reference = albumcheck::readReference(ORVANTA_LEAD_BARS_REFERENCE);
    } catch (const std::exception& e) {
        std::printf("  %s\n", e.what());
        ok = false;
    }
    auto keep = [&](size_t i, const albumcheck::Rendering& rendering) {
        const size_t t = numbers[i];
        if (!wavDir.empty()) {
            auto wav = (std::filesystem::path(wavDir) / tracks[t].file).replace_extension(".wav");
            if (!writeWav(wav, rendering.stereo)) {
                std::cerr << wav.string() << ": cannot write\n";
                ok = false;
            }
        }
        if (!pngDir.empty()) {
            char number[32];
            std::snprintf(number, sizeof number, "%02zu.png", t + 1);
            try {
                albumcheck::writeSpectrogram((std::filesystem::path(pngDir) / number).string(), rendering.stereo, albumcheck::rate);
            } catch (const std::exception& e) {
                std::cerr << e.what() << "\n";
                ok = false;
            }
        }
    };
    const bool whole = files.size() == tracks.size();
    const auto report = albumcheck::checkAlbumTracks(files, reference, whole, keep);
    std::fputs(albumcheck::reportTables(report).c_str(), stdout);
    std::puts("");
    for (const auto& p : report.problems) {
        std::printf("  %s\n", p.c_str());
        ok = false;
    }
    for (size_t a = 0; a < tracks.size(); ++a)
        for (size_t b = a + 1; b < tracks.size(); ++b)
            for (const auto& p : score::shared(scores[a].material, scores[b].material)) {
                std::printf("  %s and %s share the %s\n", tracks[a].title.c_str(), tracks[b].title.c_str(), p.c_str());
                ok = false;
            }
    return ok ? 0 : 1;
}
