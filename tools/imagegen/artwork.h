#pragma once
// Every image Orvanta shows, drawn from scratch: the six button glyphs, the two picture halves,
// the logo, the eight title strips and the icon set.
#include "canvas.h"
#include "typeface.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

enum class ButtonGlyph { close, minimise, play, pause, previous, next };

// Every image is drawn at `scale` (1 or 2) times its size in the window: the same vector drawing
// on a larger canvas, for screens with more pixels to the window's unit.

// A 30 × 30 white glyph on transparency, centred, with edges on whole pixels.
RgbaPixels drawButton(ButtonGlyph glyph, int scale);

// Inclusive bounds of an image's drawing in its 1× pixels; everything outside is transparent.
struct PixelBounds {
    int x0, y0, x1, y1;
};
inline constexpr PixelBounds leftHalfBounds{95, 77, 201, 326};
inline constexpr PixelBounds rightHalfBounds{202, 73, 307, 327};
inline constexpr PixelBounds logoBounds{108, 170, 293, 249};

// The 400 × 400 picture cut at the centre line into its left and right halves.
std::pair<RgbaPixels, RgbaPixels> drawPictureHalves(int scale);

// 400 × 400: the word "ORVANTA" centred in the frame, inside logoBounds.
RgbaPixels drawLogo(const Typeface& typeface, int scale);

// 400 × 50: `name` centred, transparent elsewhere.
RgbaPixels drawTitle(const Typeface& typeface, std::string_view name, int scale);

// The emblem alone, `size` pixels square, for the window icon and the desktop's icon theme.
RgbaPixels drawIcon(int size);

// The icon sizes, all in the icon theme and in the window icon file (the larger ones serve
// scaled desktops).
inline const std::vector<int> iconSizes = {64, 32, 24, 16, 128, 256};

// Everything above, drawn once.
struct Artwork {
    std::vector<std::pair<ButtonGlyph, RgbaPixels>> buttons;  // close, minimise, play, pause, previous, next
    RgbaPixels leftHalf{0, 0};
    RgbaPixels rightHalf{0, 0};
    RgbaPixels logo{0, 0};
    std::vector<RgbaPixels> titles;  // in track order
    std::vector<RgbaPixels> icons;   // in iconSizes order; only in the 1× set
};

// Draws the whole set at `scale`; `typeface` sets the logo and the titles.
Artwork drawArtwork(const Typeface& typeface, int scale);

// The file name of a button's image, e.g. "button-close.png".
const char* buttonFileName(ButtonGlyph glyph);

// The track names in playing order.
inline const std::vector<std::string> trackNames = {
    "First Light", "Glass Harbour", "Copper Skies", "Midnight Circuit",
    "Lanterns Adrift", "Tidewater Engine", "Velvet Comet", "The Long Way Home",
};
