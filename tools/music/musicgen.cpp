// orvanta_musicgen <outdir> [<track number>...]: composes the eight tracks (or those numbered)
// and writes them as .it files.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "generate.h"
#include "songs/album.h"

// Generates the chosen tracks one at a time and writes each to the output directory, which is
// created if needed. It exits with 2 for bad arguments, before anything is written, and with 1
// when generating or writing fails; files written before the failure stay.
int main(int argc, char** argv) {
    const auto& tracks = album::tracks();
    // With just the directory given, every entry starts out true; otherwise the loop below turns
    // on the numbered ones, and a repeated number changes nothing.
    std::vector<bool> chosen(tracks.size(), argc == 2);
    bool understood = argc >= 2;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        const size_t n = arg.size() == 1 && arg[0] >= '1' && arg[0] <= '9' ? static_cast<size_t>(arg[0] - '0') : 0;
        if (n < 1 || n > tracks.size())
            understood = false;
        else
            chosen[n - 1] = true;
    }
    if (!understood) {
        std::cerr << "usage: orvanta_musicgen <output directory> [<track number 1..8>...]\n";
        return 2;
    }
    const std::filesystem::path out = argv[1];
    try {
        std::filesystem::create_directories(out);
        for (size_t t = 0; t < tracks.size(); ++t) {
            if (!chosen[t]) continue;
            const auto& track = tracks[t];
            const auto bytes = album::generate(track, &std::cout);
            const auto path = out / track.file;
            std::ofstream file(path, std::ios::binary);
            file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            // A failed open or write leaves the stream in a failed state, so this one test catches
            // both.
            if (!file.flush()) throw std::runtime_error("cannot write " + path.string());
        }
    } catch (const std::exception& e) {
        std::cerr << "orvanta_musicgen: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
