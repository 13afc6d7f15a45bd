#include "release_watch.h"

#include <cstdlib>
#include <new>

namespace {

struct Watched {
    const void* block;
    int tag;
};

std::array<Watched, releaseWatch::capacity> watched{};
std::array<int, releaseWatch::capacity> released{};
int releasedCount = 0;

void noteReturn(const void* block) {
    if (!block) return;
    for (Watched& w : watched)
        if (w.block == block) {
            w.block = nullptr;
            releaseWatch::note(w.tag);
        }
}

}  // namespace

namespace releaseWatch {

void watch(const void* block, int tag) {
    for (Watched& w : watched)
        if (!w.block) {
            w = {block, tag};
            return;
        }
}

void note(int tag) {
    if (releasedCount < capacity) released[releasedCount++] = tag;
}

void reset() {
    watched.fill({nullptr, 0});
    releasedCount = 0;
}

int count() { return releasedCount; }
const std::array<int, capacity>& order() { return released; }

}  // namespace releaseWatch

// The replaced allocation functions of this test program: plain malloc and free, with every
// return of a block reported to the watch.
void* operator new(std::size_t size) {
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    noteReturn(p);
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    noteReturn(p);
    std::free(p);
}
