/*
 * Serialises icon images into one byte vector in two passes, first the directory with precomputed
 * offsets and then the PNG data those offsets point to.
 */
#include "ico_file.h"

#include <stdexcept>

namespace {

// Writes byte by byte, low byte first, so the result does not depend on the machine's byte order.
void putLe16(std::vector<std::uint8_t>& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xff));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xff));
}

void putLe32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    putLe16(out, value & 0xffff);
    putLe16(out, value >> 16);
}

}  // namespace

std::vector<std::uint8_t> buildIco(const std::vector<IcoEntry>& entries) {
    if (entries.empty() || entries.size() > 0xffff) throw std::invalid_argument("an icon file holds 1 to 65535 images");
    std::vector<std::uint8_t> out;
    putLe16(out, 0);  // reserved
    putLe16(out, 1);  // type: icon
    putLe16(out, static_cast<std::uint32_t>(entries.size()));
    // Image data starts after the 6-byte header and all 16-byte records. With two entries the
    // first PNG is at 38; if it is 100 bytes long, the second is at 138.
    std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(entries.size());
    for (const IcoEntry& entry : entries) {
        if (entry.size < 1 || entry.size > 256) throw std::invalid_argument("icon sizes run from 1 to 256 pixels");
        const auto side = static_cast<std::uint8_t>(entry.size == 256 ? 0 : entry.size);  // 0 stands for 256
        out.push_back(side);
        out.push_back(side);
        out.push_back(0);  // no palette
        out.push_back(0);  // reserved
        putLe16(out, 1);   // colour planes
        putLe16(out, 32);  // bits per pixel
        putLe32(out, static_cast<std::uint32_t>(entry.png.size()));
        putLe32(out, offset);
        offset += static_cast<std::uint32_t>(entry.png.size());
    }
    // Must follow the same order as the records, because each offset assumes that the earlier
    // images come first with nothing between them.
    for (const IcoEntry& entry : entries) out.insert(out.end(), entry.png.begin(), entry.png.end());
    return out;
}
