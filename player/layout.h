#pragma once
// Where everything lies in the player's 400 × 400 window and which embedded image shows what:
// the one description that pointer handling and the frame handed to the renderer both read.
#include "core/asset_ids.h"
#include "gfx/frame_renderer.h"

#include <array>
#include <cstdint>

namespace layout {

// The renderer's images, in the order they are loaded (a missing one ends construction there).
enum ImageIndex : std::size_t {
    closeImage,
    minimiseImage,
    playImage,
    pauseImage,
    previousImage,
    nextImage,
    leftHalfImage,
    rightHalfImage,
    logoImage,
    firstTitleImage,
};
constexpr std::size_t titleImageCount = asset::titles.size();
// Embedded resource ids of the images above, index for index.
constexpr std::array<unsigned, firstTitleImage + titleImageCount> imageIds = [] {
    std::array<unsigned, firstTitleImage + titleImageCount> ids{
        asset::closeButton, asset::minimiseButton, asset::playButton, asset::pauseButton, asset::previousButton,
        asset::nextButton,  asset::leftHalf,       asset::rightHalf,  asset::logo};
    for (std::size_t i = 0; i < titleImageCount; ++i) ids[firstTitleImage + i] = asset::titles[i];
    return ids;
}();
// The same images drawn at twice the size, for screens with more than a pixel to the unit.
constexpr std::array<unsigned, imageIds.size()> doubleSizeImageIds = [] {
    static_assert(asset::titles2x.size() == titleImageCount);
    std::array<unsigned, imageIds.size()> ids{
        asset::closeButton2x,    asset::minimiseButton2x, asset::playButton2x,  asset::pauseButton2x, asset::previousButton2x,
        asset::nextButton2x,     asset::leftHalf2x,       asset::rightHalf2x,   asset::logo2x};
    for (std::size_t i = 0; i < titleImageCount; ++i) ids[firstTitleImage + i] = asset::titles2x[i];
    return ids;
}();

// Buttons: 30 × 30 at y 10.
constexpr int buttonY = 10;
constexpr int buttonSize = 30;
constexpr int closeX = 360;
constexpr int minimiseX = 330;
constexpr int playPauseX = 10;
constexpr int previousX = 50;
constexpr int nextX = 90;

// The halves sit 4 pixels higher than the window.
constexpr Rect halves{0, -4, 400, 400};
constexpr Rect logo{0, 0, 400, 400};
constexpr Rect title{0, 335, 400, 50};

// A slider: the bar that is drawn, and the rows that take the pointer. The columns that take it
// are the bar's without its outermost two; both bounds of every zone are included.
struct Slider {
    Rect bar;
    int zoneTop;
    int zoneBottom;
};
constexpr Slider volume{{160, 24, 80, 2}, 16, 34};
constexpr Slider seek{{10, 50, 380, 4}, 41, 59};

inline bool inZone(const Slider& s, int px, int py) {
    return px > s.bar.x && px < s.bar.x + s.bar.width && py >= s.zoneTop && py <= s.zoneBottom;
}

// (px − left) / width: the difference in integers (widened, so no pointer position can
// overflow it), then converted to single precision and divided in single precision.
inline float fractionAlong(const Slider& s, int px) {
    return static_cast<float>(static_cast<std::int64_t>(px) - s.bar.x) / static_cast<float>(s.bar.width);
}

// The knob, 2 × 20 from y 15: its left edge lies volume × 80 in single precision past the
// volume bar's, truncated toward zero.
inline Rect knob(float level) {
    return {volume.bar.x + static_cast<int>(level * static_cast<float>(volume.bar.width)), 15, 2, 20};
}

// The progress fill over the seek bar: position / length × 380 in single precision, truncated
// toward zero. A zero length draws no fill. Not clamped to the bar, but kept far enough inside
// the int range that the quad's edge cannot overflow; a quotient that is not a number draws none.
inline Rect fill(std::uint64_t length, std::uint64_t position) {
    constexpr float widest = 1 << 20;
    Rect r = seek.bar;
    r.width = 0;
    if (length == 0) return r;
    const float width = static_cast<float>(position) / static_cast<float>(length) * static_cast<float>(seek.bar.width);
    if (!(width > 0.0f)) return r;
    r.width = width >= widest ? static_cast<int>(widest) : static_cast<int>(width);
    return r;
}

}  // namespace layout
