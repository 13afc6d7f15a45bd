#pragma once
// The window icon, taken from the embedded icon file.
#include "platform/window.h"

#include <cstdint>
#include <span>

// The PNG-compressed image in the icon file `ico` whose entry is `size` pixels square, else the
// largest PNG-compressed one; empty when the file holds none or is malformed. A view into `ico`.
std::span<const std::uint8_t> iconPngImage(std::span<const std::uint8_t> ico, unsigned size);

// Gives `window` the 64-pixel image of the embedded window icon. Without an icon, or
// with one that does not decode, the window keeps the window system's default; nothing is shown.
void setEmbeddedWindowIcon(platform::WindowHandle window);
