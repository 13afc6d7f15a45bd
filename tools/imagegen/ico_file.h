#pragma once
// Windows icon files (.ico) with PNG-compressed entries.
#include <cstdint>
#include <vector>

struct IcoEntry {
    int size;                         // width and height in pixels, 1 to 256
    std::vector<std::uint8_t> png;    // the entry's image, a 32-bit RGBA PNG file of that size
};

// The icon file holding `entries` in the given order: the 6-byte directory header (type 1),
// one 16-byte directory record per entry (32 bits per pixel, one plane), then the PNG files.
// Throws std::invalid_argument for an empty list, more than 65535 entries or a size out of range.
std::vector<std::uint8_t> buildIco(const std::vector<IcoEntry>& entries);
