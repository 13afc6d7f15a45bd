#pragma once
// The assets compiled into the executable, looked up by (type, id).
//
// The table is generated at build time from an asset list (cmake/Embed.cmake); nothing is read
// from disk at run time. An executable without a generated table sees an empty one.
#include <cstddef>
#include <cstdint>
#include <span>

namespace platform {

struct ResourceEntry {
    const char* type;  // "IT", "PNG", "ICON", "MANIFEST"
    std::uint16_t id;
    const unsigned char* data;
    std::size_t size;
};

struct ResourceTable {
    const ResourceEntry* entries;
    std::size_t count;
};

// The bytes of the resource (type, id), read-only and alive for the whole process; an empty span
// when there is no such resource. Type names compare exactly ("png" is not "PNG").
std::span<const unsigned char> findResource(std::uint16_t id, const char* type);

// Every entry of one type, in list order (the icon set is several "ICON" entries).
template <typename Fn>
void forEachResource(const char* type, Fn&& fn);

const ResourceTable& resourceTable();

}  // namespace platform

#include <cstring>

template <typename Fn>
void platform::forEachResource(const char* type, Fn&& fn) {
    const ResourceTable& table = resourceTable();
    for (std::size_t i = 0; i < table.count; ++i)
        if (table.entries[i].data && std::strcmp(table.entries[i].type, type) == 0) fn(table.entries[i]);
}
