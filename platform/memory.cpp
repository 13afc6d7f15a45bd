#include "platform/memory.h"

#include <cstdlib>  // defines __GLIBC__ where the C library is glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

void configureAllocator() {
#if defined(__GLIBC__)
    // Setting either value, even to glibc's own starting one, fixes both for good.
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(largeBlockBytes));
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(keptTopBytes));
#endif
}

}  // namespace platform
