/*
 * Draws the images of one scale with cairo and returns them as straight-alpha pixels. Each drawing
 * function builds its picture on a canvas of its own and ends in toRgba(), so no drawing state
 * passes from one image to the next. Glyphs, logo and titles are laid out in window units on a
 * ScaledCanvas, while blur radii and clearing bounds count real pixels and are multiplied by the
 * scale by hand. drawArtwork calls the others in turn and gathers their results in one Artwork.
 */
#include "artwork.h"

#include "portal.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace {

constexpr int buttonSize = 30;
// Every glyph line is this many pixels wide.
constexpr double strokeWeight = 2.0;

void white(cairo_t* cr) { cairo_set_source_rgb(cr, 1, 1, 1); }

// A canvas `scale` times the size of a `width` × `height` image whose context draws in the
// image's own units, so that every drawing below is the same at each scale.
struct ScaledCanvas : Canvas {
    // The surface itself has the enlarged size: at scale 2 a 400-unit image is 800 pixels wide,
    // and width() returns 800. Only drawing through context() is scaled; blur, paint and
    // clearOutside still count real pixels.
    ScaledCanvas(int width, int height, int scale) : Canvas(width * scale, height * scale) {
        cairo_scale(context(), scale, scale);
    }
};

// Keeps the inclusive image rectangle `b`, in image units, of a canvas drawn `scale` times larger.
void keepOnly(Canvas& canvas, PixelBounds b, int scale) {
    // An inclusive end has to cover all the enlarged pixels of its last column or row. At scale 2,
    // x1 = 201 becomes (201 + 1) * 2 - 1 = 403, the second of the pixels 402 and 403; plain 201 *
    // 2 would lose one.
    canvas.clearOutside(b.x0 * scale, b.y0 * scale, (b.x1 + 1) * scale - 1, (b.y1 + 1) * scale - 1);
}

// Only adds a closed path, so several triangles can share one fill by the caller. The tip lies
// halfway between top and bottom, and points left when tipX is less than baseX.
void triangle(cairo_t* cr, double baseX, double tipX, double top, double bottom) {
    cairo_move_to(cr, baseX, top);
    cairo_line_to(cr, tipX, (top + bottom) / 2);
    cairo_line_to(cr, baseX, bottom);
    cairo_close_path(cr);
}

}  // namespace

RgbaPixels drawButton(ButtonGlyph glyph, int scale) {
    ScaledCanvas canvas(buttonSize, buttonSize, scale);
    cairo_t* cr = canvas.context();
    white(cr);
    switch (glyph) {
    case ButtonGlyph::close:
        cairo_set_line_width(cr, strokeWeight);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        // The round caps add half the stroke weight, 1 unit, beyond each end, so the cross spans
        // about 9.5 to 20.5 and stays centred on 15.
        cairo_move_to(cr, 10.5, 10.5);
        cairo_line_to(cr, 19.5, 19.5);
        cairo_move_to(cr, 19.5, 10.5);
        cairo_line_to(cr, 10.5, 19.5);
        cairo_stroke(cr);
        break;
    case ButtonGlyph::minimise:
        cairo_rectangle(cr, 10, 19, 10, strokeWeight);
        cairo_fill(cr);
        break;
    case ButtonGlyph::play:
        triangle(cr, 11, 21, 9, 21);
        cairo_fill(cr);
        break;
    case ButtonGlyph::pause:
        cairo_rectangle(cr, 10, 9, 3, 12);
        cairo_rectangle(cr, 17, 9, 3, 12);
        cairo_fill(cr);
        break;
    case ButtonGlyph::previous:
    case ButtonGlyph::next: {
        // Two triangles, each 7 pixels deep, the first one's tip on the second one's base.
        const double direction = glyph == ButtonGlyph::next ? 1.0 : -1.0;
        // For next, the bases are at 8 and 15 and the tips at 15 and 22; for previous, direction
        // -1 mirrors this about x = 15, with bases at 22 and 15 and tips at 15 and 8.
        triangle(cr, 15 - 7 * direction, 15, 10, 20);
        triangle(cr, 15, 15 + 7 * direction, 10, 20);
        cairo_fill(cr);
        break;
    }
    }
    return canvas.toRgba();
}

std::pair<RgbaPixels, RgbaPixels> drawPictureHalves(int scale) {
    Canvas picture(400 * scale, 400 * scale);
    paintPortal(picture, scale, 0.0, 0.0);
    // Clearing is destructive, so each half is cut from its own full copy and the painted picture
    // stays whole for the second cut. The left bounds end at column 201 and the right ones start
    // at 202, so halves laid at the same position meet without gap or overlap.
    auto cut = [&picture, scale](PixelBounds bounds) {
        Canvas half(picture.width(), picture.height());
        half.paint(picture, 0, 0, 1.0, CAIRO_OPERATOR_SOURCE);
        keepOnly(half, bounds, scale);
        return half.toRgba();
    };
    return {cut(leftHalfBounds), cut(rightHalfBounds)};
}

RgbaPixels drawLogo(const Typeface& typeface, int scale) {
    // The + 1 turns inclusive bounds into outer edges: (108 + 293 + 1) / 2 = 201 across, and 210
    // down.
    constexpr double centreX = (logoBounds.x0 + logoBounds.x1 + 1) / 2.0;
    constexpr double centreY = (logoBounds.y0 + logoBounds.y1 + 1) / 2.0;
    const double size = 27.0;
    const double capHeight = typeface.capHeight(size);
    const TextRun word = typeface.shape("ORVANTA", size, 6.0);
    // Centres the visible ink, not the advance width: the bearing is the distance from the origin
    // to the ink's left edge, so it is taken off as well.
    const double x = centreX - (word.ink.x_bearing + word.ink.width / 2);
    // The word and the ornament under it are centred together.
    const double ornamentGap = 9.0;
    // The block reaches from capHeight above the baseline to ornamentGap below it. With a cap
    // height of 19 the baseline is 210 + (19 - 9) / 2 = 215, and the block runs from 196 to 224,
    // centred on 210.
    const double baseline = std::round(centreY + (capHeight - ornamentGap) / 2);
    const double ornamentY = baseline + ornamentGap;

    ScaledCanvas canvas(400, 400, scale);
    cairo_t* cr = canvas.context();

    // A dark soft shade under the letters keeps them legible over the bright parts of the picture.
    ScaledCanvas shade(400, 400, scale);
    cairo_t* sc = shade.context();
    cairo_set_source_rgba(sc, 6 / 255.0, 8 / 255.0, 26 / 255.0, 0.75);
    textPath(sc, word, x, baseline);
    cairo_set_line_width(sc, 6.0);
    cairo_set_line_join(sc, CAIRO_LINE_JOIN_ROUND);
    // The path must survive the stroke, because the fill after it uses the same outline. The
    // stroke widens the letters by 3 units on each side.
    cairo_stroke_preserve(sc);
    cairo_fill(sc);
    shade.blur(4 * scale);
    canvas.paint(shade, 0, 0, 1.0);

    // The ornament: the emblem's four-pointed star between two hairlines that fade outwards.
    for (double side : {-1.0, 1.0}) {
        const double inner = centreX + side * 9;
        const double outer = centreX + side * 46;
        setLinear(cr, inner, 0, outer, 0, {{0.0, rgb(255, 255, 255), 0.9}, {1.0, rgb(255, 255, 255), 0.0}});
        // On the left side outer is less than inner (155 and 192), hence min and abs for a left
        // edge and a positive width. The half unit centres the line on the star's y.
        cairo_rectangle(cr, std::min(inner, outer), std::round(ornamentY) - 0.5, std::abs(outer - inner), 1);
        cairo_fill(cr);
    }
    white(cr);
    sparklePath(cr, centreX, std::round(ornamentY), 5.5, 1.0);
    cairo_fill(cr);

    setLinear(cr, 0, baseline - capHeight, 0, baseline, {{0.0, rgb(255, 255, 255)}, {1.0, rgb(255, 232, 222)}});
    fillText(cr, word, x, baseline);
    // Runs after all drawing, so that neither the blurred shade nor the ornament can leave pixels
    // outside logoBounds.
    keepOnly(canvas, logoBounds, scale);
    return canvas.toRgba();
}

RgbaPixels drawTitle(const Typeface& typeface, std::string_view name, int scale) {
    const double size = 19.0;
    const TextRun run = typeface.shape(name, size, 0.8);
    const double x = 200.0 - (run.ink.x_bearing + run.ink.width / 2);
    // Centres the capitals on y = 25, the middle of the 50-unit strip; letters that descend below
    // the baseline do not shift it.
    const double baseline = std::round(25.0 + typeface.capHeight(size) / 2);

    ScaledCanvas canvas(400, 50, scale);
    ScaledCanvas shade(400, 50, scale);
    cairo_set_source_rgba(shade.context(), 0, 0, 0.05, 0.7);
    fillText(shade.context(), run, x, baseline + 1);
    shade.blur(2 * scale);
    canvas.paint(shade, 0, 0, 1.0);
    cairo_set_source_rgb(canvas.context(), 236 / 255.0, 238 / 255.0, 250 / 255.0);
    fillText(canvas.context(), run, x, baseline);
    return canvas.toRgba();
}

RgbaPixels drawIcon(int size) {
    Canvas canvas(size, size);
    paintPortalIcon(canvas);
    return canvas.toRgba();
}

const char* buttonFileName(ButtonGlyph glyph) {
    switch (glyph) {
    case ButtonGlyph::close: return "button-close.png";
    case ButtonGlyph::minimise: return "button-minimise.png";
    case ButtonGlyph::play: return "button-play.png";
    case ButtonGlyph::pause: return "button-pause.png";
    case ButtonGlyph::previous: return "button-previous.png";
    case ButtonGlyph::next: return "button-next.png";
    }
    // Each enumerator returns above, so only a value outside the enumeration gets here.
    return "button-unknown.png";
}

Artwork drawArtwork(const Typeface& typeface, int scale) {
    Artwork art;
    for (ButtonGlyph glyph : {ButtonGlyph::close, ButtonGlyph::minimise, ButtonGlyph::play, ButtonGlyph::pause,
                              ButtonGlyph::previous, ButtonGlyph::next})
        art.buttons.emplace_back(glyph, drawButton(glyph, scale));
    std::tie(art.leftHalf, art.rightHalf) = drawPictureHalves(scale);
    art.logo = drawLogo(typeface, scale);
    for (const std::string& name : trackNames) art.titles.push_back(drawTitle(typeface, name, scale));
    // Icons are sized in real pixels and do not depend on the scale. At other scales art.icons
    // stays empty, so callers must not index it there.
    if (scale == 1)
        for (int size : iconSizes) art.icons.push_back(drawIcon(size));
    return art;
}
