// The assets as resources of the executable itself (tools/embed/embed_rc.cmake writes the
// resource script). Types are the list's names, except "ICON", which the resource compiler
// splits into an icon group and its member images, and "MANIFEST", the system's manifest type.
#include "platform/resources.h"

#include <windows.h>

#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace platform {

namespace {

// The resource's bytes inside the loaded image, which stay mapped and read-only for the
// process's life; nothing is unlocked or freed.
std::span<const unsigned char> lockedResource(std::uint16_t id, LPCSTR type) {
    const HMODULE module = GetModuleHandleA(nullptr);
    const HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), type);
    if (!found) return {};
    const HGLOBAL loaded = LoadResource(module, found);
    if (!loaded) return {};
    const auto* data = static_cast<const unsigned char*>(LockResource(loaded));
    const DWORD size = SizeofResource(module, found);
    if (!data || size == 0) return {};
    return {data, size};
}

std::uint32_t readLittle(const unsigned char* at, int width) {
    std::uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i) value = value << 8 | at[i];
    return value;
}

void appendLittle(std::vector<unsigned char>& out, std::uint32_t value, int width) {
    for (int i = 0; i < width; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// Icon files put back together from icon groups, built on first request and kept for the
// process's life, as findResource promises of its bytes.
std::mutex iconFilesLock;
std::map<std::uint16_t, std::vector<unsigned char>> iconFiles;

// The icon file that the group `id` was compiled from: the group's directory has 14-byte
// entries naming member icons by id where the file's 16-byte entries hold byte offsets.
std::span<const unsigned char> iconFile(std::uint16_t id) {
    const std::lock_guard<std::mutex> hold(iconFilesLock);
    if (const auto it = iconFiles.find(id); it != iconFiles.end()) return {it->second.data(), it->second.size()};

    constexpr std::size_t headerSize = 6;
    constexpr std::size_t groupEntrySize = 14;
    constexpr std::size_t fileEntrySize = 16;
    const auto group = lockedResource(id, MAKEINTRESOURCEA(14));  // RT_GROUP_ICON
    if (group.size() < headerSize) return {};
    const std::size_t count = readLittle(group.data() + 4, 2);
    if (count == 0 || group.size() < headerSize + count * groupEntrySize) return {};

    std::vector<std::span<const unsigned char>> images;
    for (std::size_t i = 0; i < count; ++i) {
        const auto* entry = group.data() + headerSize + i * groupEntrySize;
        const auto image = lockedResource(static_cast<std::uint16_t>(readLittle(entry + 12, 2)), MAKEINTRESOURCEA(3));
        if (image.empty()) return {};  // RT_ICON member missing: a broken group
        images.push_back(image);
    }
    std::vector<unsigned char> file(group.begin(), group.begin() + headerSize);
    std::uint32_t offset = static_cast<std::uint32_t>(headerSize + count * fileEntrySize);
    for (std::size_t i = 0; i < count; ++i) {
        const auto* entry = group.data() + headerSize + i * groupEntrySize;
        file.insert(file.end(), entry, entry + 8);  // width, height, colours, reserved, planes, bits
        appendLittle(file, static_cast<std::uint32_t>(images[i].size()), 4);
        appendLittle(file, offset, 4);
        offset += static_cast<std::uint32_t>(images[i].size());
    }
    for (const auto& image : images) file.insert(file.end(), image.begin(), image.end());
    const auto& kept = iconFiles.emplace(id, std::move(file)).first->second;
    return {kept.data(), kept.size()};
}

// The resources are not a table here; forEachResource sees none.
constexpr ResourceTable noTable = {nullptr, 0};

}  // namespace

const ResourceTable& resourceTable() { return noTable; }

std::span<const unsigned char> findResource(std::uint16_t id, const char* type) {
    // The system matches type names without regard to case; the names here compare exactly.
    for (const char* c = type; *c; ++c)
        if (*c >= 'a' && *c <= 'z') return {};
    if (std::strcmp(type, "ICON") == 0) return iconFile(id);
    if (std::strcmp(type, "MANIFEST") == 0) return lockedResource(id, MAKEINTRESOURCEA(24));  // RT_MANIFEST
    return lockedResource(id, type);
}

}  // namespace platform
