#include "platform/memory.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstddef>
#include <cstdlib>

namespace {

std::size_t mappedBytes() { return mallinfo2().hblkhd; }

// glibc alone would raise its threshold to the freed 8 MiB, and the 1 MiB block after it would
// come out of the heap.
TEST(LargeBlocks, AreMappedAndReturnedEvenAfterALargerOneWasFreed) {
    platform::keepLargeBlocksMapped();
    // Through a volatile pointer, so that the compiler cannot drop the pair.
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

}  // namespace
