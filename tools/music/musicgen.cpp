// orvanta_musicgen <outdir>: composes the eight tracks and writes them as .it files.
#include <filesystem>
#include <fstream>
#include <iostream>

#include "generate.h"
#include "songs/album.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: orvanta_musicgen <output directory>\n";
        return 2;
    }
    const std::filesystem::path out = argv[1];
    try {
        std::filesystem::create_directories(out);
        for (const auto& track : album::tracks()) {
            const auto bytes = album::generate(track, &std::cout);
            const auto path = out / track.file;
            std::ofstream file(path, std::ios::binary);
            file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            if (!file.flush()) throw std::runtime_error("cannot write " + path.string());
        }
    } catch (const std::exception& e) {
        std::cerr << "orvanta_musicgen: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
