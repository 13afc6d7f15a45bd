#pragma once
// The player's first frame as a page shows it before its first gesture, drawn natively from the
// embedded art: the music standing at the start of track 1 (no level, nothing played yet), in a
// square drawable of `pixels` a side (400 draws the 1× images, larger sizes the 2× ones). Rows
// top first, RGBA; empty when no OpenGL context could be made.
#include <cstdint>
#include <vector>

std::vector<std::uint8_t> drawFirstFrame(int pixels);
