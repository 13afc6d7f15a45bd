#pragma once
// How the process's allocator treats large blocks over a long session.

namespace platform {

// From here on, every block of at least `largeBlockBytes` gets pages of its own, which go back
// to the system when it is freed. Without it glibc raises that threshold to the size of each
// large block freed, so that later ones (a track's samples, decoded pictures, the GL driver's
// buffers) are carved out of the heap instead; switching tracks and minimising for an hour
// then leaves the heap fragmented and resident memory a few hundred kilobytes higher each
// time. Elsewhere it does nothing. Call it before anything large is allocated.
inline constexpr unsigned largeBlockBytes = 128 * 1024;
void keepLargeBlocksMapped();

}  // namespace platform
