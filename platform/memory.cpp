#include "platform/memory.h"

#include <cstdlib>  // defines __GLIBC__ where the C library is glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

void keepLargeBlocksMapped() {
#if defined(__GLIBC__)
    // Setting the threshold, even to glibc's own starting value, fixes it for good.
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(largeBlockBytes));
#endif
}

}  // namespace platform
