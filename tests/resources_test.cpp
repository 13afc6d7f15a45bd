/*
 * Checks the byte buffer, the loader that fills it from embedded resources, and the title read out
 * of a module's header. Loaded bytes are held against files in the fixtures folder, so both must
 * come from the same data. Table-driven cases print their own text on failure, which tells which
 * row broke.
 */
#include "core/module_title.h"
#include "core/resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// A file that cannot be opened yields an empty vector, so a missing fixture appears as a byte
// mismatch.
std::vector<std::uint8_t> fileBytes(const std::string& name) {
    std::ifstream in(std::string(ORVANTA_FIXTURES) + "/resources/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::uint8_t> bufferBytes(const ByteBuffer& b) {
    return {b.data(), b.data() + b.size()};
}

TEST(ByteBuffer, StartsWithoutStorageAndGrowsWithZeros) {
    ByteBuffer b;
    EXPECT_EQ(b.size(), 0u);
    EXPECT_EQ(b.data(), nullptr);
    b.resize(3);
    b[0] = 7;
    b[1] = 8;
    b[2] = 9;
    b.resize(6);
    EXPECT_EQ(bufferBytes(b), (std::vector<std::uint8_t>{7, 8, 9, 0, 0, 0}));
    b.resize(2);
    EXPECT_EQ(bufferBytes(b), (std::vector<std::uint8_t>{7, 8}));
}

TEST(ByteBuffer, ClearKeepsTheStorage) {
    ByteBuffer b;
    b.resize(100);
    const auto capacity = b.capacity();
    const auto* storage = b.data();
    b.clear();
    EXPECT_EQ(b.size(), 0u);
    EXPECT_EQ(b.capacity(), capacity);
    // Growing back to 50 stays within the 100 bytes held before, so the address must not change.
    b.resize(50);
    EXPECT_EQ(b.data(), storage);
    EXPECT_EQ(b[49], 0);
}

TEST(LoadResource, CopiesEachListedResourceByteForByte) {
    const struct {
        unsigned id;
        const char* type;
        const char* file;
    } cases[] = {
        {102, "IT", "module-a.bin"},
        {103, "IT", "module-b.bin"},
        {111, "PNG", "small.png.bin"},
    };
    for (const auto& c : cases) {
        ByteBuffer b;
        ASSERT_TRUE(loadResource(c.id, c.type, b)) << c.type << " " << c.id;
        EXPECT_EQ(bufferBytes(b), fileBytes(c.file)) << c.type << " " << c.id;
    }
}

TEST(LoadResource, FailsAndLeavesTheBufferEmpty) {
    // The last id is 65638, whose low 16 bits are 102: a loader that cut ids to 16 bits would find
    // the module and fail here.
    const struct {
        unsigned id;
        const char* type;
        const char* why;
    } cases[] = {
        {104, "IT", "absent id"},
        {102, "PNG", "present id under the other type"},
        {111, "png", "type names compare exactly"},
        {5, "PNG", "a resource of size 0"},
        {102 + 65536, "IT", "an id beyond 16 bits is not 102"},
    };
    for (const auto& c : cases) {
        ByteBuffer b;
        // Starting from ten bytes gives the size check its meaning: a loader that returned false
        // without touching the buffer would leave 10.
        b.resize(10);
        EXPECT_FALSE(loadResource(c.id, c.type, b)) << c.why;
        EXPECT_EQ(b.size(), 0u) << c.why;
    }
}

TEST(LoadResource, ReplacesALargerEarlierResource) {
    ByteBuffer b;
    ASSERT_TRUE(loadResource(103, "IT", b));
    ASSERT_EQ(b.size(), 3000u);
    ASSERT_TRUE(loadResource(102, "IT", b));
    // Comparing the full size catches a tail left over from the 3000 bytes.
    EXPECT_EQ(bufferBytes(b), fileBytes("module-a.bin"));
    EXPECT_EQ(std::memcmp(b.data(), "IMPM", 4), 0);
}

TEST(ModuleTitle, IsTheHeadersSongNameWithoutPadding) {
    // Copies the text with its NUL where that fits; the zeros from resize fill the rest.
    auto module = [](const char* bytes, std::size_t size) {
        ByteBuffer b;
        b.resize(size);
        std::memcpy(b.data(), bytes, std::min(size, std::strlen(bytes) + 1));
        return b;
    };
    // A name of all 26 bytes has no NUL after it.
    const std::string full = "IMPMExactly twenty-six lettersXYZ";
    // The name takes the 26 bytes after the four-byte mark, offsets 4 to 29. A 29-byte module is
    // therefore one byte short and has no title, although "Short" itself would fit.
    const struct {
        ByteBuffer module;
        const char* title;
    } cases[] = {
        {module("IMPMFirst Light", 64), "First Light"},
        {module("IMPMPadded   ", 64), "Padded"},
        {module(full.c_str(), 64), "Exactly twenty-six letters"},
        {module("IMPM  Centred  ", 64), "Centred"},
        {module("IMPM", 64), ""},
        {module("MPMIFirst Light", 64), ""},
        {module("IMPMShort", 29), ""},
        {ByteBuffer(), ""},
    };
    for (const auto& c : cases) EXPECT_EQ(moduleTitle({c.module.data(), c.module.size()}), c.title) << c.title;
}

}  // namespace
