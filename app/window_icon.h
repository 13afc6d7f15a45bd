#pragma once
// The window icon, taken from the embedded icon file.
#include "platform/window.h"

#include <cstdint>
#include <span>

// The PNG-compressed image in the icon file `ico` whose entry is `size` pixels square, else the
// smallest PNG-compressed one larger than that, else the largest; empty when the file holds none
// or is malformed. A view into `ico`.
std::span<const std::uint8_t> iconPngImage(std::span<const std::uint8_t> ico, unsigned size);

// Gives `window` the `size`-pixel image of the embedded window icon (64 at the desktop's scale
// 1; see iconPngImage for a size it lacks). Without an icon, or with one that does not decode,
// the window keeps the window system's default; nothing is shown.
void setEmbeddedWindowIcon(platform::WindowHandle window, unsigned size);
