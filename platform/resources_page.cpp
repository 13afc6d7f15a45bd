/*
 * Hands out assets the page has fetched, copying each from Module.pageAssets into program memory
 * on the first successful lookup. Later lookups are answered from that list of copies.
 */
#include "platform/resources_page.h"

#include "platform/resources.h"

#include <emscripten.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform {

namespace {

struct PageResource {
    std::string type;
    std::uint16_t id = 0;
    std::unique_ptr<unsigned char[]> bytes;
    std::size_t size = 0;
};

// Every fetched resource taken so far; the bytes never move, whatever the list does.
std::vector<PageResource> taken;

}  // namespace

std::span<const unsigned char> findPageResource(std::uint16_t id, const char* type) {
    for (const PageResource& resource : taken)
        if (resource.id == id && resource.type == type) return {resource.bytes.get(), resource.size};
    const int size = EM_ASM_INT({ return Module.pageAssets.size(UTF8ToString($0), $1); }, type, id);
    // A miss is not recorded, so a later call asks the page again.
    if (size <= 0) return {};
    PageResource resource{type, id, std::make_unique<unsigned char[]>(static_cast<std::size_t>(size)),
                          static_cast<std::size_t>(size)};
    // The page gets the buffer's address, so the full size must be allocated before this call.
    EM_ASM({ Module.pageAssets.take(UTF8ToString($0), $1, $2); }, type, id, resource.bytes.get());
    taken.push_back(std::move(resource));
    // The move left the local resource without its bytes, so the span comes from the list's entry.
    return {taken.back().bytes.get(), taken.back().size};
}

// A resource already copied is no longer arriving, so only the others are asked about.
bool resourceArriving(std::uint16_t id, const char* type) {
    for (const PageResource& resource : taken)
        if (resource.id == id && resource.type == type) return false;
    return EM_ASM_INT({ return Module.pageAssets.arriving(UTF8ToString($0), $1) ? 1 : 0; }, type, id) != 0;
}

}  // namespace platform
