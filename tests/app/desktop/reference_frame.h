#pragma once
// Frames drawn in the test process by the program's own renderer and images, off the screen,
// to hold what the program shows on a screen against, pixel for pixel, at any window size.
#include "desktop/desktop_session.h"

#include "gfx/frame_renderer.h"
#include "support/gl_test_context.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A rectangle of the window in its own 400 units: [x0, x1) × [y0, y1).
struct UnitArea {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

inline constexpr UnitArea wholeFrame{0, 0, 400, 400};
inline constexpr UnitArea titleStrip{0, 335, 400, 385};
inline constexpr UnitArea playPauseButton{10, 10, 40, 40};
inline constexpr UnitArea volumeBar{150, 14, 250, 36};
// The seek track and its fill, which moves while the music plays.
inline constexpr UnitArea seekTrack{0, 49, 400, 55};

// What the program shows paused on its first track at volume 0.5 with the pointer away from the
// controls, in a drawable `side` pixels square; the fill is left empty.
FrameView pausedAtStart(int side);

class ReferenceFrame {
public:
    // A drawable `side` pixels square on SDL's offscreen driver (set for this process).
    explicit ReferenceFrame(int side);
    ~ReferenceFrame();
    bool ok() const { return gl && gl->ok(); }

    int side() const { return size; }
    double scale() const { return size / 400.0; }
    // The physical pixel at the middle of unit `units`.
    int pixel(int units) const { return static_cast<int>((units + 0.5) * scale()); }

    // Draws `view`; what differing() compares with from then on.
    void draw(const FrameView& view);

    // Pixels of `area`, but not of `skip`, where `screen` (the window's client area, top left at
    // its origin) differs from the last frame drawn in any channel; the first is described in
    // `where`.
    int differing(const ScreenImage& screen, UnitArea area, UnitArea skip, std::string& where) const;

    // Draws `view`, then grabs the window with `grab` until `area` (but `skip`) shows the same or
    // `limit` has passed; empty when it did, else how many pixels differed the last time and the
    // first of them.
    std::string waitToSee(const FrameView& view, const std::function<ScreenImage()>& grab, UnitArea area,
                          UnitArea skip = {}, std::chrono::milliseconds limit = std::chrono::seconds(15));

private:
    int size;
    std::unique_ptr<GlTestContext> gl;
    std::optional<FrameRenderer> renderer;
    std::vector<std::uint8_t> pixels;
};
