#pragma once
// How the process's allocator behaves over a long session.

namespace platform {

// Every block of at least `largeBlockBytes` gets pages of its own, which go back to the system
// when it is freed. Left alone, glibc raises that threshold to the size of each large block
// freed, so that later ones (a track's samples, decoded pictures, the GL driver's buffers) are
// carved out of the heap instead; switching tracks and minimising for an hour then leaves the
// heap fragmented and resident memory a few hundred kilobytes higher each time.
//
// Free memory at the top of the heap goes back to the system only beyond `keptTopBytes`: with
// glibc's fixed default of 128 kB the heap would shrink and grow again a hundred times a second
// under the frame loop's own allocations.
//
// Elsewhere than on glibc it does nothing. Call it before anything large is allocated.
inline constexpr unsigned largeBlockBytes = 128 * 1024;
inline constexpr unsigned keptTopBytes = 2 * 1024 * 1024;
void configureAllocator();

}  // namespace platform
