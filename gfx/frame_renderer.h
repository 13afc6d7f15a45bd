#pragma once
// The drawing of one frame from a plain description of it. The renderer owns a texture for each
// image it was given; the frame names images by their place in that list. All on the thread
// whose OpenGL context is current.
#include "gfx/texture.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

// A rectangle in window pixels, origin at the top left, y downward.
struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Rect&) const = default;
};

// One image control: its image (alternate already chosen), where it goes, and whether the
// pointer is over it.
struct ButtonView {
    std::size_t image = 0;
    Rect rect;
    bool hovered = false;
    bool operator==(const ButtonView&) const = default;
};

constexpr std::size_t frameButtonCount = 5;

// Everything one frame shows, back to front: the two picture halves (each as opaque as its
// channel's level), the logo at half opacity, the title strip, the buttons, then the volume
// track with its knob and the seek track with its fill. Everything is in the window's own
// 400 × 400 units; the viewport is the drawable in physical pixels, which they are stretched to.
// Two equal views draw the same pixels.
struct FrameView {
    int viewportWidth = 400;
    int viewportHeight = 400;
    std::size_t leftHalfImage = 0;
    std::size_t rightHalfImage = 0;
    std::size_t logoImage = 0;
    std::size_t titleImage = 0;
    Rect halves;
    Rect logo;
    Rect title;
    // Peak levels 0..32768 of the left and right channel; 65535 when the engine refused.
    std::uint16_t leftLevel = 0;
    std::uint16_t rightLevel = 0;
    std::array<ButtonView, frameButtonCount> buttons{};
    Rect volumeTrack;
    Rect knob;
    Rect seekTrack;
    Rect fill;
    bool operator==(const FrameView&) const = default;
};

// Opacity of a picture half for a channel level: level / 15000 in single precision, then
// × 0.7 + 0.3 in double, narrowed. Levels from 15000 up give 1 or more, which OpenGL clamps.
float levelAlpha(std::uint16_t level);

// How much of each image a frame draws: only the rectangle that holds its non-transparent
// pixels (the same picture, far fewer pixels blended), or the whole image, as a reference.
enum class Coverage { opaqueBounds, wholeImages };

// The window's own size in its units: a viewport larger than this has more than one physical
// pixel to the unit.
constexpr int frameUnits = 400;

class FrameRenderer {
public:
    // Loads the embedded "PNG" images `imageIds` into textures, in that order, up to the first
    // that is missing or broken: loaded() tells whether all of them are there. `doubleSizeIds`,
    // index for index, are the same images drawn at twice the size, for viewports larger than
    // frameUnits; when there are any and `viewportWidth` is larger, those are loaded instead.
    explicit FrameRenderer(std::span<const unsigned> imageIds, std::span<const unsigned> doubleSizeIds = {},
                           int viewportWidth = frameUnits);
    FrameRenderer(const FrameRenderer&) = delete;
    FrameRenderer& operator=(const FrameRenderer&) = delete;

    // Loads the set of images a viewport of `width` × `height` pixels needs when it is not the
    // one loaded (the window moved to a screen of another scale). A double-size set that cannot
    // be had is not asked for again: the 1× images serve, filtered.
    void fitViewport(int width, int height);

    // Draws the frame into the back buffer, setting every OpenGL state it relies on; presenting
    // it is the caller's. An image index outside the list draws nothing. Only the colour buffer
    // is cleared: the frame uses no other.
    void draw(const FrameView& frame, Coverage coverage = Coverage::opaqueBounds) const;

    bool loaded() const { return complete; }
    std::size_t imageCount() const { return count; }
    const Texture& texture(std::size_t image) const { return textures[image]; }
    // Whether the double-size images are the ones loaded.
    bool doubleSize() const { return loadedDoubleSize; }

private:
    // Loads one set into the textures, up to the first image that is missing or broken; false then.
    bool load(bool doubleSizeImages);
    void drawImage(std::size_t image, const Rect& rect, Coverage coverage) const;
    void drawLayers(const FrameView& frame, Coverage coverage) const;

    std::size_t count = 0;
    std::unique_ptr<Texture[]> textures;
    std::span<const unsigned> singleIds;
    std::span<const unsigned> doubleIds;
    bool loadedDoubleSize = false;
    bool complete = true;
#ifdef ORVANTA_GL_EMULATION
    // Whether a frame has been drawn through this renderer yet (see draw()).
    mutable bool drawnBefore = false;
#endif
};
