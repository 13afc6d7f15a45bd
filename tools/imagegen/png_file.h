#pragma once
// PNG encoding and file output of the image generator.
#include "canvas.h"

#include <cstdint>
#include <filesystem>
#include <vector>

// The PNG file of `pixels`: 8-bit RGBA (colour type 6), not interlaced, straight alpha, no
// ancillary chunks, maximum compression. The same pixels always give the same bytes.
// Throws std::runtime_error when libpng fails.
std::vector<std::uint8_t> encodePng(const RgbaPixels& pixels);

// Writes `bytes` to `path`, creating missing parent folders. Throws std::runtime_error with the
// path and the system's reason on failure.
void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);
