/*
 * Checks length and signature before touching the name field, then cuts the name at its first NUL
 * and trims spaces.
 */
#include "core/module_title.h"

namespace {

// "IMPM", then the song name in 26 bytes, NUL-padded.
constexpr std::size_t songNameOffset = 4;
constexpr std::size_t songNameLength = 26;

}  // namespace

std::string moduleTitle(std::span<const std::uint8_t> module) {
    if (module.size() < songNameOffset + songNameLength) return {};
    const char* bytes = reinterpret_cast<const char*>(module.data());
    if (std::string(bytes, 4) != "IMPM") return {};
    std::string name(bytes + songNameOffset, songNameLength);
    // A name filling all 26 bytes has no NUL and keeps its full length.
    name.resize(name.find('\0') == std::string::npos ? name.size() : name.find('\0'));
    const auto first = name.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return name.substr(first, name.find_last_not_of(' ') + 1 - first);
}
