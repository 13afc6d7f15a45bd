/*
 * Copies what the platform lookup finds into the caller's own buffer.
 */
#include "core/resources.h"

#include "platform/resources.h"

#include <cstring>

bool loadResource(unsigned id, const char* type, ByteBuffer& buffer) {
    buffer.clear();
    // Checked before the cast, which would turn 0x10001 into id 1.
    if (id > 0xFFFF) return false;  // resource names are 16-bit integers
    const auto found = platform::findResource(static_cast<std::uint16_t>(id), type);
    if (found.empty()) return false;
    buffer.resize(found.size());
    std::memcpy(buffer.data(), found.data(), found.size());
    return true;
}
