/*
 * Sets a window's icon from an embedded icon file. One step walks the file's directory and picks a
 * PNG image as a view, the other copies that view out, decodes it and passes the pixels on. The
 * loaded file must stay alive until the copy is made.
 */
#include "app/window_icon.h"

#include "core/asset_ids.h"
#include "core/resources.h"
#include "gfx/png_decoder.h"
#include "platform/events.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t iconDirectorySize = 6;
constexpr std::size_t iconEntrySize = 16;
constexpr std::uint8_t pngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

std::uint32_t readLittle(std::span<const std::uint8_t> bytes, std::size_t at, int width) {
    std::uint32_t value = 0;
    // Goes from the last byte down, so the bytes 00 01 read as 256. The caller checks the bounds.
    for (int i = width - 1; i >= 0; --i) value = value << 8 | bytes[at + static_cast<std::size_t>(i)];
    return value;
}

}  // namespace

std::span<const std::uint8_t> iconPngImage(std::span<const std::uint8_t> ico, unsigned size) {
    // The directory: reserved 0, type 1 (icon), entry count; then 16-byte entries of width and
    // height (0 stands for 256), colours, reserved, planes, bit count, byte size, byte offset.
    if (ico.size() < iconDirectorySize || readLittle(ico, 0, 2) != 0 || readLittle(ico, 2, 2) != 1) return {};
    const std::size_t count = readLittle(ico, 4, 2);
    // The count is at most 65535, so the product cannot overflow, and past this test each entry
    // read below lies inside the file.
    if (ico.size() < iconDirectorySize + count * iconEntrySize) return {};

    // The wanted size, else the nearest larger one (scaled down, it stays sharp), else the largest.
    std::span<const std::uint8_t> best;
    unsigned bestSize = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t entry = iconDirectorySize + i * iconEntrySize;
        const unsigned width = ico[entry] == 0 ? 256u : ico[entry];
        const std::size_t bytes = readLittle(ico, entry + 8, 4);
        const std::size_t offset = readLittle(ico, entry + 12, 4);
        // Comparing against what is left after the offset avoids a sum that could wrap; the
        // minimum length keeps memcmp within the image.
        if (offset > ico.size() || bytes > ico.size() - offset || bytes < sizeof pngSignature) continue;
        const auto image = ico.subspan(offset, bytes);
        if (std::memcmp(image.data(), pngSignature, sizeof pngSignature) != 0) continue;
        if (width == size) return image;
        // For size 64 and entries 32, 256, 128, 48: 32 is taken first, 256 replaces it, 128 is
        // nearer and replaces that, and 48 is refused.
        const bool better = bestSize < size ? width > bestSize : width > size && width < bestSize;
        if (better) {
            best = image;
            bestSize = width;
        }
    }
    return best;
}

void setEmbeddedWindowIcon(platform::WindowHandle window, unsigned size) {
    ByteBuffer ico;
    if (!loadResource(asset::windowIcon, "ICON", ico)) return;
    const auto png = iconPngImage({ico.data(), ico.size()}, size);
    if (png.empty()) return;
    ByteBuffer bytes;
    bytes.resize(png.size());
    std::copy(png.begin(), png.end(), bytes.data());
    RgbaImage image;
    PngMemoryReader reader;
    if (!reader.decodePng(bytes, image)) return;
    platform::setWindowIcon(window, image.pixels.data(), static_cast<int>(image.width),
                            static_cast<int>(image.height));
}
