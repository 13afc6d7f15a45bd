// orvanta_albumcheck <dir>: renders every track of the album from <dir> as the player would,
// prints the album table and every floor a track or the album misses. Exit status 1 when any
// floor is missed.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

#include "album_check.h"
#include "songs/album.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: orvanta_albumcheck <directory holding the .it files>\n";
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
