/*
 * Composes finished artwork into mock window frames and one large review sheet. Images are turned
 * back into canvases by place() and painted in call order, so whatever is drawn later lies on top.
 * composeFrame builds a 400 × 400 frame from a FrameState, and drawContactSheet places three such
 * frames above rows of the separate images. Positions are in 1× pixels, so the artwork has to be
 * the set drawn at scale 1.
 */
#include "contact_sheet.h"

#include <cmath>
#include <string>

namespace {

constexpr double backgroundR = 8 / 255.0;
constexpr double backgroundG = 12 / 255.0;
constexpr double backgroundB = 30 / 255.0;

// The program's button table order: close, minimise, play/pause, previous, next, at these x.
constexpr int buttonX[] = {360, 330, 10, 50, 90};
constexpr int buttonY = 10;

// Searches by glyph, so the order of art.buttons does not matter. A glyph that is not found yields
// the first image, which requires the list to hold at least one.
const RgbaPixels& buttonImage(const Artwork& art, ButtonGlyph glyph) {
    for (const auto& [which, pixels] : art.buttons)
        if (which == glyph) return pixels;
    return art.buttons.front().second;
}

// Draws `pixels` with its top-left corner at (x, y), stretched `zoom` times without smoothing.
void place(cairo_t* cr, const RgbaPixels& pixels, double x, double y, double opacity = 1.0, int zoom = 1) {
    const Canvas image(pixels);
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, zoom, zoom);
    cairo_set_source_surface(cr, image.surface(), 0, 0);
    // The filter belongs to the source pattern, so it has to be set after the source. Nearest
    // keeps hard pixel edges when zoomed.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint_with_alpha(cr, opacity);
    cairo_restore(cr);
}

void fillRect(cairo_t* cr, double x, double y, double w, double h, double r, double g, double b) {
    cairo_set_source_rgb(cr, r, g, b);
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
}

void background(cairo_t* cr, double x, double y, double w, double h) {
    fillRect(cr, x, y, w, h, backgroundR, backgroundG, backgroundB);
}

// A canvas filled with grey plus the typeface for its captions. The typeface is held by reference
// and must outlive the sheet. The const methods can still draw, because constness does not extend
// to what the cairo context points to.
class Sheet {
public:
    Sheet(int width, int height, const Typeface& labels) : canvas_(width, height), labels_(labels) {
        fillRect(canvas_.context(), 0, 0, width, height, 0.16, 0.17, 0.2);
    }
    cairo_t* cr() const { return canvas_.context(); }
    void label(const std::string& text, double x, double baseline) const {
        cairo_set_source_rgb(cr(), 0.78, 0.8, 0.86);
        fillText(cr(), labels_.shape(text, 13.0, 0.2), x, baseline);
    }
    RgbaPixels pixels() const { return canvas_.toRgba(); }

private:
    Canvas canvas_;
    const Typeface& labels_;
};

}  // namespace

RgbaPixels composeFrame(const Artwork& art, const FrameState& state) {
    Canvas frame(400, 400);
    cairo_t* cr = frame.context();
    background(cr, 0, 0, 400, 400);
    place(cr, art.leftHalf, 0, -4, state.leftAlpha);
    place(cr, art.rightHalf, 0, -4, state.rightAlpha);
    place(cr, art.logo, 0, 0, 0.5);
    // at() throws std::out_of_range for a track without a title; a negative number becomes a huge
    // index and throws too.
    place(cr, art.titles.at(static_cast<std::size_t>(state.track)), 0, 335);
    // Same order as buttonX, since one index selects the glyph, its position and the hovered
    // button.
    const ButtonGlyph glyphs[] = {ButtonGlyph::close, ButtonGlyph::minimise,
                                  state.playing ? ButtonGlyph::pause : ButtonGlyph::play, ButtonGlyph::previous,
                                  ButtonGlyph::next};
    for (int i = 0; i < 5; ++i) {
        // Painted before the glyph so that it lies behind it. A hoveredButton of -1 matches no
        // index.
        if (i == state.hoveredButton) fillRect(cr, buttonX[i], buttonY, 30, 30, 0, 0, 0.4);
        place(cr, buttonImage(art, glyphs[i]), buttonX[i], buttonY);
    }
    fillRect(cr, 160, 24, 80, 2, 0.2, 0.2, 0.25);
    // Truncation keeps the 2-pixel knob on whole pixels: volume 0.5 puts it at 160 + 40 = 200, and
    // volume 1 at 240, just past the end of the track.
    fillRect(cr, 160 + std::trunc(state.volume * 80), 15, 2, 20, 1, 1, 1);
    fillRect(cr, 10, 50, 380, 4, 0.2, 0.2, 0.25);
    // Progress 0.38 gives 144.4, drawn as 144 of the 380 pixels.
    fillRect(cr, 10, 50, std::trunc(state.progress * 380), 4, 0.7, 0.7, 0.7);
    return frame.toRgba();
}

RgbaPixels drawContactSheet(const Artwork& art, const Typeface& labels) {
    constexpr int gap = 30;
    constexpr int labelRoom = 26;
    // The columns start at 30, 460 and 890, each 400 wide with a gap of 30 around it, for a width
    // of 1320. The rows start at 56, 512 and 968; each leaves 26 pixels above it for a caption,
    // whose baseline is 9 pixels above the row.
    constexpr int column[] = {gap, gap * 2 + 400, gap * 3 + 800};
    constexpr int width = gap * 4 + 1200;
    constexpr int rowA = gap + labelRoom;
    constexpr int rowB = rowA + 400 + gap + labelRoom;
    constexpr int rowC = rowB + 400 + gap + labelRoom;
    constexpr int titleStep = 56;
    constexpr int height = rowC + titleStep * 8 + gap;

    Sheet sheet(width, height, labels);
    cairo_t* cr = sheet.cr();

    // Values follow the field order of FrameState: left and right opacity, track, playing, hovered
    // button, volume, progress. Hovered 2 is play/pause and 4 is next, which must agree with the
    // captions below.
    const FrameState frames[] = {
        {1.0, 1.0, 0, true, -1, 0.5, 0.38},
        {0.3, 0.3, 3, false, 2, 0.8, 0.0},
        {1.0, 0.45, 7, true, 4, 0.15, 0.91},
    };
    const char* frameLabels[] = {"Frame: both halves at 1.0, playing", "Frame: both halves at 0.3, paused, play hovered",
                                 "Frame: left 1.0, right 0.45, next hovered"};
    for (int i = 0; i < 3; ++i) {
        sheet.label(frameLabels[i], column[i], rowA - 9);
        place(cr, composeFrame(art, frames[i]), column[i], rowA);
    }

    const char* pictureLabels[] = {"Picture halves at 1.0", "Picture halves at 0.3", "Logo at 1.0 (drawn at 0.5)"};
    for (int i = 0; i < 3; ++i) {
        sheet.label(pictureLabels[i], column[i], rowB - 9);
        background(cr, column[i], rowB, 400, 400);
    }
    for (int i = 0; i < 2; ++i) {
        const double opacity = i == 0 ? 1.0 : 0.3;
        // Both halves go to the same position, since each is a full 400 × 400 image that is
        // transparent where the other has its drawing.
        place(cr, art.leftHalf, column[i], rowB, opacity);
        place(cr, art.rightHalf, column[i], rowB, opacity);
    }
    place(cr, art.logo, column[2], rowB);

    sheet.label("Title strips", column[0], rowC - 9);
    for (std::size_t i = 0; i < art.titles.size(); ++i) {
        const double y = rowC + titleStep * static_cast<double>(i);
        background(cr, column[0], y, 400, 50);
        place(cr, art.titles[i], column[0], y);
    }

    sheet.label("Buttons at 1:1, plain and hovered", column[1], rowC - 9);
    background(cr, column[1], rowC, 400, 90);
    for (std::size_t i = 0; i < art.buttons.size(); ++i) {
        const double x = column[1] + 15 + 64 * static_cast<double>(i);
        place(cr, art.buttons[i].second, x, rowC + 12);
        fillRect(cr, x, rowC + 50, 30, 30, 0, 0, 0.4);
        place(cr, art.buttons[i].second, x, rowC + 50);
    }
    sheet.label("Buttons at 4:1", column[1], rowC + 90 + gap - 9);
    background(cr, column[1], rowC + 90 + gap, 400, 270);
    for (std::size_t k = 0; k < art.buttons.size(); ++k) {
        const double col = static_cast<double>(k % 3);
        const double row = static_cast<double>(k / 3);
        // A 30-pixel glyph becomes 120 at zoom 4, so a step of 130 leaves 10 between cells. Index
        // 4 lands in column 1, row 1.
        place(cr, art.buttons[k].second, column[1] + 10 + 130 * col, rowC + 90 + gap + 10 + 130 * row, 1.0, 4);
    }

    sheet.label("Icons 256, 128, then 64, 32, 24, 16 on dark and light", column[2], rowC - 9);
    background(cr, column[2], rowC, 400, 364);
    fillRect(cr, column[2], rowC + 364, 400, 84, 0.92, 0.92, 0.94);
    double largeX = column[2] + 8;
    double smallX = column[2] + 8;
    // Walks backwards so that 256 comes before 128. The test reads k before the decrement, which
    // ends the loop at zero without the unsigned index wrapping into the body. The icons start 8
    // and 270 pixels into the column and end at 398 of 400.
    for (std::size_t k = iconSizes.size(); k-- > 0;) {
        const int size = iconSizes[k];
        if (size >= 128) {
            place(cr, art.icons[k], largeX, rowC + 12);
            largeX += size + 6;
        }
    }
    for (std::size_t k = 0; k < iconSizes.size(); ++k) {
        const int size = iconSizes[k];
        if (size >= 128) continue;
        place(cr, art.icons[k], smallX, rowC + 290);
        // The second copy falls on the light band, which starts at rowC + 364.
        place(cr, art.icons[k], smallX, rowC + 374);
        smallX += size + 24;
    }
    return sheet.pixels();
}
