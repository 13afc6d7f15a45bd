#pragma once
// Text of the artwork: a font file shaped by HarfBuzz (kerning, ligatures) and drawn by cairo as
// outlines. Horizontal positions are HarfBuzz's, unrounded; FreeType's light hinting only snaps
// heights (baseline, x-height, cap height) to whole pixels, which keeps small text crisp.
#include <cairo.h>

#include <string_view>
#include <vector>

// A shaped line of text in user-space units, its origin at the left end of the baseline.
struct TextRun {
    cairo_font_face_t* face = nullptr;
    double size = 0;                  // em size in user-space units
    std::vector<cairo_glyph_t> glyphs;
    cairo_text_extents_t ink{};       // the inked box relative to the origin
};

// One font file, loaded through FreeType. Throws std::runtime_error when the file cannot be
// read as a font.
class Typeface {
public:
    explicit Typeface(const char* path);
    ~Typeface();
    Typeface(const Typeface&) = delete;
    Typeface& operator=(const Typeface&) = delete;

    // `text` (UTF-8) set at `size` with `tracking` user-space units added between glyphs.
    TextRun shape(std::string_view text, double size, double tracking) const;

    // Height of the capital letters above the baseline at `size`.
    double capHeight(double size) const;

private:
    struct Impl;
    Impl* impl_;
};

// Fills the outlines of `run` with the current source, its origin at (x, baseline).
void fillText(cairo_t* cr, const TextRun& run, double x, double baseline);

// Appends the outlines of `run` to the current path, its origin at (x, baseline).
void textPath(cairo_t* cr, const TextRun& run, double x, double baseline);
