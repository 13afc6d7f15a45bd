// orvanta_albumcheck <dir> [--wav <wav dir>] [<track number>...]: renders the tracks of the
// album from <dir> (all, or those numbered) as the player would, prints the album table, the
// table of each track's character and every floor a track or the album misses, and writes each
// rendering as a 16-bit WAV file into <wav dir> when one is given. Exit status 1 when any floor
// is missed.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "album_check.h"
#include "songs/album.h"
#include "track_character.h"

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
                 "[<track number 1..8>...]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const auto& tracks = album::tracks();
    std::string wavDir;
    std::vector<bool> chosen(tracks.size(), argc == 2);
    bool any = false;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--wav" && i + 1 < argc) {
            wavDir = argv[++i];
            continue;
        }
        const size_t n = arg.size() == 1 && arg[0] >= '1' && arg[0] <= '9' ? static_cast<size_t>(arg[0] - '0') : 0;
        if (n < 1 || n > tracks.size()) return usage();
        chosen[n - 1] = true;
        any = true;
    }
    if (!any) std::fill(chosen.begin(), chosen.end(), true);

    std::vector<albumcheck::TrackReport> reports;
    std::vector<albumcheck::Character> characters;
    bool ok = true;
    for (size_t t = 0; t < tracks.size(); ++t) {
        if (!chosen[t]) continue;
        const auto& track = tracks[t];
        const auto path = std::filesystem::path(argv[1]) / track.file;
        std::ifstream file(path, std::ios::binary);
        if (!file) {
            std::cerr << path.string() << ": cannot open\n";
            ok = false;
            continue;
        }
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        reports.push_back(albumcheck::checkTrack(track.title, bytes));
        auto& report = reports.back();
        if (!wavDir.empty()) {
            auto wav = (std::filesystem::path(wavDir) / track.file).replace_extension(".wav");
            if (!writeWav(wav, report.rendering.stereo)) {
                std::cerr << wav.string() << ": cannot write\n";
                ok = false;
            }
        }
        try {
            characters.push_back(albumcheck::characterOf(bytes, report.rendering));
        } catch (const std::exception& e) {
            report.problems.push_back(e.what());
            characters.emplace_back();
        }
        report.rendering.stereo = {};   // the rest of the run needs only the figures
    }
    std::puts(albumcheck::tableHeader().c_str());
    for (const auto& r : reports) std::puts(albumcheck::tableRow(r).c_str());
    std::puts("");
    std::puts(albumcheck::characterHeader().c_str());
    for (size_t i = 0; i < reports.size(); ++i) std::puts(albumcheck::characterRow(reports[i].name, characters[i]).c_str());
    std::puts("");
    for (size_t i = 0; i < reports.size(); ++i) {
        for (const auto& p : reports[i].problems) {
            std::printf("  %s: %s\n", reports[i].name.c_str(), p.c_str());
            ok = false;
        }
        for (const auto& p : characters[i].floorsMissed) {
            std::printf("  %s: %s\n", reports[i].name.c_str(), p.c_str());
            ok = false;
        }
    }

    // What the songs share is read from their scores.
    std::vector<score::Composition> scores;
    for (const auto& track : tracks) scores.push_back(track.compose());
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
