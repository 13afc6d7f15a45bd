// orvanta_albumcheck <dir> [--wav <wav dir>] [--spectrogram <png dir>] [<track number>...]: renders the tracks of the
// album from <dir> (all, or those numbered) as the player would, prints the album table, the
// tables of each track's character, writing and sound, and every floor a track or the album
// misses, and writes each rendering as a 16-bit WAV file into <wav dir> and its spectrogram as
// NN.png into <png dir> when they are given. Exit status 1 when any floor is missed.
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

#include "album_check.h"
#include "album_writing.h"
#include "spectrogram.h"
#include "songs/album.h"
#include "track_character.h"
#include "track_sound.h"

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
                 "       orvanta_albumcheck <directory holding the .it files> --lead-bars\n";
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

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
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

    std::vector<albumcheck::TrackReport> reports;
    std::vector<albumcheck::Character> characters;
    std::vector<albumcheck::Writing> writings;
    std::vector<albumcheck::Sound> sounds;
    std::vector<std::string> names;
    bool ok = true;
    for (size_t t = 0; t < tracks.size(); ++t) {
        if (!chosen[t]) continue;
        const auto& track = tracks[t];
        std::vector<std::uint8_t> bytes;
        if (!readModule(std::filesystem::path(argv[1]) / track.file, bytes)) {
            ok = false;
            continue;
        }
        names.push_back(track.title);
        reports.push_back(albumcheck::checkTrack(track.title, bytes));
        auto& report = reports.back();
        if (!wavDir.empty()) {
            auto wav = (std::filesystem::path(wavDir) / track.file).replace_extension(".wav");
            if (!writeWav(wav, report.rendering.stereo)) {
                std::cerr << wav.string() << ": cannot write\n";
                ok = false;
            }
        }
        if (!pngDir.empty()) {
            char number[32];
            std::snprintf(number, sizeof number, "%02zu.png", t + 1);
            try {
                albumcheck::writeSpectrogram((std::filesystem::path(pngDir) / number).string(), report.rendering.stereo, albumcheck::rate);
            } catch (const std::exception& e) {
                std::cerr << e.what() << "\n";
                ok = false;
            }
        }
        try {
            characters.push_back(albumcheck::characterOf(bytes, report.rendering));
        } catch (const std::exception& e) {
            report.problems.push_back(e.what());
            characters.emplace_back();
        }
        try {
            const auto content = albumcheck::readContent(bytes);
            writings.push_back(albumcheck::writingOf(content, scores[t].material, report.key));
            sounds.push_back(albumcheck::soundOf(bytes, report.rendering, content, writings.back()));
        } catch (const std::exception& e) {
            report.problems.push_back(e.what());
            writings.emplace_back();
            sounds.emplace_back();
        }
        report.rendering.stereo = {};   // the rest of the run needs only the figures
    }
    std::puts(albumcheck::tableHeader().c_str());
    for (const auto& r : reports) std::puts(albumcheck::tableRow(r).c_str());
    std::puts("");
    std::puts(albumcheck::characterHeader().c_str());
    for (size_t i = 0; i < reports.size(); ++i) std::puts(albumcheck::characterRow(reports[i].name, characters[i]).c_str());
    std::puts("");
    std::set<std::string> reference;
    try {
        reference = albumcheck::readReference(ORVANTA_LEAD_BARS_REFERENCE);
    } catch (const std::exception& e) {
        std::printf("  %s\n", e.what());
        ok = false;
    }
    const auto together = albumcheck::compareWriting(writings, names, reference);
    std::puts(albumcheck::writingHeader().c_str());
    for (size_t i = 0; i < reports.size(); ++i) std::puts(albumcheck::writingRow(reports[i].name, writings[i]).c_str());
    std::puts("");
    std::puts(albumcheck::soundHeader().c_str());
    for (size_t i = 0; i < reports.size(); ++i) std::puts(albumcheck::soundRow(reports[i].name, sounds[i]).c_str());
    std::printf("crashes: %d, %.0f %% on bar 0 of an 8-bar block, %.0f %% of the gaps exactly 8 bars\n\n", together.crashes,
                100 * together.crashesOnBlock, 100 * together.gapsOfEight);
    for (size_t i = 0; i < reports.size(); ++i) {
        for (const auto& p : reports[i].problems) {
            std::printf("  %s: %s\n", reports[i].name.c_str(), p.c_str());
            ok = false;
        }
        for (const auto* missed : {&characters[i].floorsMissed, &writings[i].floorsMissed, &sounds[i].floorsMissed})
            for (const auto& p : *missed) {
                std::printf("  %s: %s\n", reports[i].name.c_str(), p.c_str());
                ok = false;
            }
    }
    auto albumProblems = together.problems;
    if (reports.size() == tracks.size())
        for (const auto& p : albumcheck::checkSounds(sounds)) albumProblems.push_back(p);
    for (const auto& p : albumProblems) {
        std::printf("  album: %s\n", p.c_str());
        ok = false;
    }
    for (size_t a = 0; a < tracks.size(); ++a)
        for (size_t b = a + 1; b < tracks.size(); ++b)
            for (const auto& p : score::shared(scores[a].material, scores[b].material)) {
                std::printf("  %s and %s share the %s\n", tracks[a].title.c_str(), tracks[b].title.c_str(), p.c_str());
                ok = false;
            }
    if (reports.size() != tracks.size()) return ok ? 0 : 1;

    double total = 0;
    for (const auto& r : reports) total += r.figures.seconds;
    std::printf("album: %d:%04.1f\n", static_cast<int>(total) / 60, std::fmod(total, 60.0));
    for (const auto& p : albumcheck::checkAlbum(reports)) {
        std::printf("  album: %s\n", p.c_str());
        ok = false;
    }
    std::vector<double> apart;
    for (const auto& c : characters) apart.push_back(c.halvesApart);
    std::sort(apart.begin(), apart.end());
    const double median = (apart[apart.size() / 2 - 1] + apart[apart.size() / 2]) / 2;
    if (median < 0.35) {
        std::printf("  album: the halves are apart in a median %.0f %% of the windows, under 35 %%\n", 100 * median);
        ok = false;
    }
    return ok ? 0 : 1;
}
