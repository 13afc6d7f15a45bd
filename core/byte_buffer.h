#pragma once
// A growable, contiguous array of bytes that owns its storage: one embedded resource's copy, a
// decoded image's pixels. Movable, not copyable, so a module or a picture is never duplicated by
// accident.
#include <cstddef>
#include <cstdint>
#include <vector>

class ByteBuffer {
public:
    ByteBuffer() = default;
    ByteBuffer(const ByteBuffer&) = delete;
    ByteBuffer& operator=(const ByteBuffer&) = delete;
    ByteBuffer(ByteBuffer&&) noexcept = default;
    ByteBuffer& operator=(ByteBuffer&&) noexcept = default;

    // Size 0; the storage stays allocated for reuse.
    void clear() noexcept { bytes.clear(); }
    // Growing appends zero bytes; shrinking drops bytes from the end.
    void resize(std::size_t n) { bytes.resize(n); }

    // The first byte; nullptr while the buffer has never held storage.
    std::uint8_t* data() noexcept { return bytes.data(); }
    const std::uint8_t* data() const noexcept { return bytes.data(); }
    std::size_t size() const noexcept { return bytes.size(); }
    std::size_t capacity() const noexcept { return bytes.capacity(); }
    bool empty() const noexcept { return bytes.empty(); }

    std::uint8_t& operator[](std::size_t i) noexcept { return bytes[i]; }
    const std::uint8_t& operator[](std::size_t i) const noexcept { return bytes[i]; }

private:
    std::vector<std::uint8_t> bytes;
};
