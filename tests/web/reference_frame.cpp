// The frame the web page must show before its first gesture, drawn natively from the same art.
// Writes 400 × 400 RGBA, rows top first, to the file named by the argument.
#include "first_frame.h"

#include <cstdio>
#include <fstream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT.rgba\n", argv[0]);
        return 2;
    }
    const auto frame = drawFirstFrame(400);
    if (frame.empty()) {
        std::fprintf(stderr, "reference_frame: no OpenGL context\n");
        return 1;
    }
    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char*>(frame.data()), static_cast<std::streamsize>(frame.size()));
    return out && frame.size() == 400u * 400u * 4u ? 0 : 1;
}
