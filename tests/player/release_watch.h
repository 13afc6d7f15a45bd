#pragma once
// Records the order in which watched heap blocks are given back, together with events the test
// notes itself, through the program's global operator delete. Fixed-size: recording allocates
// nothing inside operator delete.
#include <array>

namespace releaseWatch {

constexpr int capacity = 16;

// Notes the return of `block` as `tag` (once); an empty slot list watches nothing.
void watch(const void* block, int tag);
// Notes an event of the test's own under `tag`.
void note(int tag);
// Forgets the watched blocks and the record.
void reset();

int count();
const std::array<int, capacity>& order();

}  // namespace releaseWatch
