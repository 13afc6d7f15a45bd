#pragma once
// The resources a web page fetches as files of its own (platform/page_assets.js), once they have
// come: each is copied into the program's memory when first found and kept for the process's life,
// as findResource promises of its bytes. Main thread.
#include <cstdint>
#include <span>

namespace platform {

// The bytes of the fetched resource (type, id); empty while it has not come, or is none.
std::span<const unsigned char> findPageResource(std::uint16_t id, const char* type);

}  // namespace platform
