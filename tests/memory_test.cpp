#include "platform/memory.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <vector>

namespace {

std::size_t mappedBytes() { return mallinfo2().hblkhd; }

class Allocator : public ::testing::Test {
protected:
    void SetUp() override { platform::configureAllocator(); }
};

// glibc alone would raise its threshold to the freed 8 MiB, and the 1 MiB block after it would
// come out of the heap.
TEST_F(Allocator, MapsLargeBlocksAndReturnsThemEvenAfterALargerOneWasFreed) {
    // Through volatile pointers, so that the compiler cannot drop a malloc and free pair.
    void* volatile large = std::malloc(std::size_t{8} << 20);
    ASSERT_NE(large, nullptr);
    std::free(large);

    const std::size_t before = mappedBytes();
    void* volatile block = std::malloc(std::size_t{1} << 20);
    ASSERT_NE(block, nullptr);
    EXPECT_GE(mappedBytes(), before + (std::size_t{1} << 20));
    std::free(block);
    EXPECT_EQ(mappedBytes(), before);

    // Just under the threshold stays in the heap, where small blocks belong.
    block = std::malloc(platform::largeBlockBytes - 4096);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(mappedBytes(), before);
    std::free(block);
}

// Small blocks freed at the top of the heap stay there for the next ones, rather than the heap
// shrinking and growing again each time (glibc's fixed default gives back anything over 128 kB).
TEST_F(Allocator, KeepsFreedSmallBlocksAtTheTopOfTheHeap) {
    std::vector<void*> blocks;
    for (int i = 0; i < 256; ++i) blocks.push_back(std::malloc(4096));  // 1 MiB in all
    const void* top = sbrk(0);
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) std::free(*it);
    EXPECT_EQ(sbrk(0), top) << "the heap gave back its top";
}

}  // namespace
