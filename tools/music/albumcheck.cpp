// orvanta_albumcheck <dir> [<wav dir>]: renders every track of the album from <dir> as the
// player would, prints the album table and every floor a track or the album misses, and writes
// each rendering as a 16-bit WAV file into <wav dir> when one is given. Exit status 1 when any
// floor is missed.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

#include "album_check.h"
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

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::cerr << "usage: orvanta_albumcheck <directory holding the .it files> [<directory for WAV files>]\n";
        return 2;
    }
    std::vector<albumcheck::TrackReport> reports;
    bool ok = true;
    std::puts(albumcheck::tableHeader().c_str());
    for (const auto& track : album::tracks()) {
        const auto path = std::filesystem::path(argv[1]) / track.file;
        std::ifstream file(path, std::ios::binary);
        if (!file) {
            std::cerr << path.string() << ": cannot open\n";
            ok = false;
            continue;
        }
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        reports.push_back(albumcheck::checkTrack(track.title, bytes));
        std::puts(albumcheck::tableRow(reports.back()).c_str());
        if (argc == 3) {
            auto wav = (std::filesystem::path(argv[2]) / track.file).replace_extension(".wav");
            if (!writeWav(wav, reports.back().rendering.stereo)) {
                std::cerr << wav.string() << ": cannot write\n";
                ok = false;
            }
        }
        for (const auto& p : reports.back().problems) {
            std::printf("  %s: %s\n", track.title.c_str(), p.c_str());
            ok = false;
        }
    }
    double total = 0;
    for (const auto& r : reports) total += r.figures.seconds;
    std::printf("album: %d:%04.1f\n", static_cast<int>(total) / 60, std::fmod(total, 60.0));
    for (const auto& p : albumcheck::checkAlbum(reports)) {
        std::printf("  album: %s\n", p.c_str());
        ok = false;
    }
    return ok ? 0 : 1;
}
