/*
 * Shapes UTF-8 text into positioned glyphs with HarfBuzz and draws them as cairo outlines. One
 * FreeType face feeds both: the constructor wraps it for each library, shape() turns text into a
 * TextRun, and fillText and textPath replay that run at a given origin. Measuring and drawing
 * apply the same font options. A TextRun borrows the cairo face without taking a reference, so it
 * must not outlive its Typeface.
 */
#include "typeface.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb-ot.h>
#include <hb.h>

#include <stdexcept>
#include <string>

struct Typeface::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    hb_font_t* shaper = nullptr;
    cairo_font_face_t* cairoFace = nullptr;
};

namespace {

cairo_user_data_key_t faceOwnerKey;

// Copies of the two handles, kept apart from Impl because Impl is deleted while cairo may still
// hold the face.
struct FaceOwner {
    FT_Library library;
    FT_Face face;
};

// cairo may keep the font face in its caches after the Typeface is gone; the FreeType face and
// library go when cairo lets go of it.
void releaseFace(void* data) {
    auto* owner = static_cast<FaceOwner*>(data);
    FT_Done_Face(owner->face);
    FT_Done_FreeType(owner->library);
    delete owner;
}

void applyOptions(cairo_t* cr, const TextRun& run) {
    cairo_set_font_face(cr, run.face);
    cairo_set_font_size(cr, run.size);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}

std::vector<cairo_glyph_t> placed(const TextRun& run, double x, double baseline) {
    std::vector<cairo_glyph_t> glyphs = run.glyphs;
    for (cairo_glyph_t& glyph : glyphs) {
        glyph.x += x;
        glyph.y += baseline;
    }
    return glyphs;
}

}  // namespace

Typeface::Typeface(const char* path) : impl_(new Impl) {
    const std::string where = std::string("font ") + path;
    if (FT_Init_FreeType(&impl_->library) != 0) {
        delete impl_;
        throw std::runtime_error("FreeType could not start");
    }
    if (FT_New_Face(impl_->library, path, 0, &impl_->face) != 0) {
        FT_Done_FreeType(impl_->library);
        delete impl_;
        throw std::runtime_error(where + " cannot be read");
    }
    impl_->cairoFace = cairo_ft_font_face_create_for_ft_face(impl_->face, 0);
    auto* owner = new FaceOwner{impl_->library, impl_->face};
    if (cairo_font_face_status(impl_->cairoFace) != CAIRO_STATUS_SUCCESS ||
        cairo_font_face_set_user_data(impl_->cairoFace, &faceOwnerKey, owner, releaseFace) != CAIRO_STATUS_SUCCESS) {
        cairo_font_face_destroy(impl_->cairoFace);
        // The user data was not attached, so cairo will not call releaseFace itself. A constructor
        // that throws gets no destructor call either, hence the cleanup by hand.
        releaseFace(owner);
        delete impl_;
        throw std::runtime_error(where + " cannot be used by cairo");
    }
    // Positions come out in font units; shape() scales them to the asked size.
    impl_->shaper = hb_ft_font_create_referenced(impl_->face);
    hb_ot_font_set_funcs(impl_->shaper);
    hb_font_set_scale(impl_->shaper, static_cast<int>(impl_->face->units_per_EM), static_cast<int>(impl_->face->units_per_EM));
}

Typeface::~Typeface() {
    // The shaper holds its own reference to the FreeType face and must drop it first: destroying
    // the cairo face may run releaseFace, which closes the library that face belongs to.
    hb_font_destroy(impl_->shaper);
    cairo_font_face_destroy(impl_->cairoFace);
    delete impl_;
}

TextRun Typeface::shape(std::string_view text, double size, double tracking) const {
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()), 0, static_cast<int>(text.size()));
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(impl_->shaper, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);

    TextRun run;
    run.face = impl_->cairoFace;
    run.size = size;
    const double scale = size / impl_->face->units_per_EM;
    double pen = 0;
    for (unsigned i = 0; i < count; ++i) {
        // After shaping, codepoint holds a glyph index, not a character. HarfBuzz's y grows
        // upwards and cairo's downwards, hence the minus. With 1000 units per em and size 20, an
        // advance of 600 moves the pen by 12.
        run.glyphs.push_back({infos[i].codepoint, pen + positions[i].x_offset * scale, -positions[i].y_offset * scale});
        pen += positions[i].x_advance * scale + (i + 1 < count ? tracking : 0.0);
    }
    hb_buffer_destroy(buffer);

    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* cr = cairo_create(scratch);
    applyOptions(cr, run);
    // The extents come from the font's outlines, not from drawn pixels, so a 1 × 1 surface is
    // enough.
    cairo_glyph_extents(cr, run.glyphs.data(), static_cast<int>(run.glyphs.size()), &run.ink);
    const cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(scratch);
    if (status != CAIRO_STATUS_SUCCESS) throw std::runtime_error(std::string("text measuring failed: ") + cairo_status_to_string(status));
    return run;
}

double Typeface::capHeight(double size) const {
    return shape("H", size, 0).ink.height;
}

void fillText(cairo_t* cr, const TextRun& run, double x, double baseline) {
    // A path already begun on the context is filled together with the text, and the fill then
    // clears it.
    textPath(cr, run, x, baseline);
    cairo_fill(cr);
}

void textPath(cairo_t* cr, const TextRun& run, double x, double baseline) {
    // The current path is not part of the state cairo saves, so the outlines survive the restore
    // while the font settings go back.
    cairo_save(cr);
    applyOptions(cr, run);
    const std::vector<cairo_glyph_t> glyphs = placed(run, x, baseline);
    cairo_glyph_path(cr, glyphs.data(), static_cast<int>(glyphs.size()));
    cairo_restore(cr);
}
