#include "platform/resources.h"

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
    return {};
}

}  // namespace platform
