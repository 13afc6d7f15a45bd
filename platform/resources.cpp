#include "platform/resources.h"

#ifdef __EMSCRIPTEN__
#include "platform/resources_page.h"
#endif

#include <cstring>

namespace platform {

// An executable that embeds assets links a generated strong definition of this table; the weak
// empty one here serves every other executable (most unit tests).
extern const ResourceTable embeddedResources;
[[gnu::weak]] extern const ResourceTable embeddedResources = {nullptr, 0};

const ResourceTable& resourceTable() { return embeddedResources; }

std::span<const unsigned char> findResource(std::uint16_t id, const char* type) {
    const ResourceTable& table = resourceTable();
    for (std::size_t i = 0; i < table.count; ++i) {
        const ResourceEntry& e = table.entries[i];
        if (e.data && e.id == id && std::strcmp(e.type, type) == 0) return {e.data, e.size};
    }
#ifdef __EMSCRIPTEN__
    return findPageResource(id, type);
#else
    return {};
#endif
}

#ifndef __EMSCRIPTEN__
bool resourceArriving(std::uint16_t, const char*) { return false; }
#endif

}  // namespace platform
