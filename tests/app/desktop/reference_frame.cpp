/*
 * Renders a player state through an offscreen GL context and compares the stored bytes with a
 * grabbed screen. draw() fills the pixel buffer that differing() reads, and waitToSee() joins
 * them: one draw, then repeated grabs against it. Areas stay in layout units until they are
 * compared, so the same area serves any drawable size.
 */
#include "desktop/reference_frame.h"

#include "player/layout.h"

#include <cmath>
#include <cstdlib>

FrameView pausedAtStart(int side) {
    FrameView view;
    view.viewportWidth = side;
    view.viewportHeight = side;
    view.leftHalfImage = layout::leftHalfImage;
    view.rightHalfImage = layout::rightHalfImage;
    view.logoImage = layout::logoImage;
    view.titleImage = layout::firstTitleImage;
    view.halves = layout::halves;
    view.logo = layout::logo;
    view.title = layout::title;
    const std::size_t images[] = {layout::closeImage, layout::minimiseImage, layout::playImage, layout::previousImage,
                                  layout::nextImage};
    // Runs parallel to images: entry i of both arrays describes the same button, so a reordering
    // has to change both.
    const int xs[] = {layout::closeX, layout::minimiseX, layout::playPauseX, layout::previousX, layout::nextX};
    for (std::size_t i = 0; i < frameButtonCount; ++i)
        view.buttons[i] = {images[i], {xs[i], layout::buttonY, layout::buttonSize, layout::buttonSize}, false};
    view.volumeTrack = layout::volume.bar;
    view.knob = layout::knob(0.5f);
    view.seekTrack = layout::seek.bar;
    view.fill = layout::fill(0, 0);
    return view;
}

ReferenceFrame::ReferenceFrame(int side) : size(side) {
    // Set before the context is made, because SDL reads the driver's name when its video part
    // starts.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    unsetenv("ORVANTA_SCALE");
    gl = std::make_unique<GlTestContext>(side, side);
    if (gl->ok()) renderer.emplace(layout::imageIds, layout::doubleSizeImageIds, side);
}

ReferenceFrame::~ReferenceFrame() {
    // The renderer was built on the context, so it goes first, while that context still exists.
    renderer.reset();
    gl.reset();
}

void ReferenceFrame::draw(const FrameView& view) {
    if (!renderer) return;
    renderer->draw(view);
    pixels = gl->pixels();
}

int ReferenceFrame::differing(const ScreenImage& screen, UnitArea area, UnitArea skip, std::string& where) const {
    if (pixels.empty()) return -1;
    // Both edges of an area round the same way, so neighbouring areas neither overlap nor leave a
    // gap. At side 600 the scale is 1.5, and unit 335 becomes 502.5, hence pixel 503.
    const auto to = [this](int units) { return static_cast<int>(std::lround(units * scale())); };
    int count = 0;
    for (int y = to(area.y0); y < to(area.y1); ++y)
        for (int x = to(area.x0); x < to(area.x1); ++x) {
            if (y >= to(skip.y0) && y < to(skip.y1) && x >= to(skip.x0) && x < to(skip.x1)) continue;
            const auto seen = screen.at(x, y);
            // Four bytes a pixel, row after row: at side 400, x 10 and y 2 give byte (800 + 10) *
            // 4 = 3240. The fourth byte is not compared.
            const std::uint8_t* want = &pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(size) + static_cast<std::size_t>(x)) * 4];
            if (seen[0] == want[0] && seen[1] == want[1] && seen[2] == want[2]) continue;
            if (count++ == 0)
                where = "(" + std::to_string(x) + ", " + std::to_string(y) + ") shows " + std::to_string(seen[0]) + "," +
                        std::to_string(seen[1]) + "," + std::to_string(seen[2]) + " for " + std::to_string(want[0]) + "," +
                        std::to_string(want[1]) + "," + std::to_string(want[2]);
        }
    return count;
}

std::string ReferenceFrame::waitToSee(const FrameView& view, const std::function<ScreenImage()>& grab, UnitArea area,
                                      UnitArea skip, std::chrono::milliseconds limit) {
    draw(view);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int count = 0;
    std::string where;
    do {
        // Each pass counts afresh and overwrites `where` at its first difference, so the final
        // message describes the last grab.
        count = differing(grab(), area, skip, where);
        if (count == 0) return {};
        waitMilliseconds(100);
    } while (std::chrono::steady_clock::now() < deadline);
    return std::to_string(count) + " pixels differ, the first at " + where;
}
