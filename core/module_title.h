#pragma once
// What an Impulse Tracker module says of itself in its header.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

// The song name a module carries in its header, without the blanks around it; empty when the
// bytes are no such module or the name is blank.
std::string moduleTitle(std::span<const std::uint8_t> module);
