/*
 * Wraps a cairo image surface and its context, and converts between cairo's premultiplied pixels
 * and the straight alpha of RgbaPixels. Drawing goes through the context, whereas blur,
 * clearOutside and the two conversions work on the surface memory directly. These flush the
 * surface before touching that memory, and those that change it mark it dirty afterwards, so that
 * cairo's view and the bytes stay in step. Rows are reached through the stride cairo reports,
 * which need not equal four bytes times the width.
 */
#include "canvas.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

namespace {

// Takes over the caller's reference to the gradient. Setting it as the source adds a reference of
// the context's own, so the destroy call only drops ours and the gradient lives on while it is in
// use.
void setGradient(cairo_t* cr, cairo_pattern_t* gradient, std::initializer_list<GradientStop> stops) {
    for (const GradientStop& stop : stops)
        cairo_pattern_add_color_stop_rgba(gradient, stop.offset, stop.colour.r, stop.colour.g, stop.colour.b, stop.alpha);
    cairo_set_source(cr, gradient);
    cairo_pattern_destroy(gradient);
}

}  // namespace

void setLinear(cairo_t* cr, double x0, double y0, double x1, double y1, std::initializer_list<GradientStop> stops) {
    setGradient(cr, cairo_pattern_create_linear(x0, y0, x1, y1), stops);
}

void setRadial(cairo_t* cr, double cx0, double cy0, double r0, double cx1, double cy1, double r1,
               std::initializer_list<GradientStop> stops) {
    setGradient(cr, cairo_pattern_create_radial(cx0, cy0, r0, cx1, cy1, r1), stops);
}

// The cast comes first so that the product is computed in size_t and not in int. A size of 0 × 0
// gives an empty buffer, and other sizes start as transparent black.
RgbaPixels::RgbaPixels(int w, int h)
    : width(w), height(h), bytes(static_cast<std::size_t>(w) * h * 4, 0) {}

Canvas::Canvas(int width, int height) : width_(width), height_(height) {
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cr_ = cairo_create(surface_);
    // Cairo reports failure through the status of the object it returns, not through a null
    // pointer, so a single check after both calls covers surface and context.
    check("creating a canvas");
}

Canvas::Canvas(const RgbaPixels& pixels) : Canvas(pixels.width, pixels.height) {
    cairo_surface_flush(surface_);
    unsigned char* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    for (int y = 0; y < height_; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < width_; ++x) {
            const std::uint8_t* p = pixels.at(x, y);
            const std::uint32_t a = p[3];
            // Adding 127 before dividing by 255 rounds to the nearest value: 200 at alpha 128
            // gives (25600 + 127) / 255 = 100. The result never exceeds alpha, as premultiplied
            // pixels require.
            auto premultiply = [a](std::uint32_t c) { return (c * a + 127) / 255; };
            row[x] = (a << 24) | (premultiply(p[0]) << 16) | (premultiply(p[1]) << 8) | premultiply(p[2]);
        }
    }
    cairo_surface_mark_dirty(surface_);
}

Canvas::~Canvas() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

void Canvas::check(const char* what) const {
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error(std::string(what) + ": " + cairo_status_to_string(cairo_surface_status(surface_)));
    if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error(std::string(what) + ": " + cairo_status_to_string(cairo_status(cr_)));
}

namespace {

// One box pass over `count` samples spaced `step` apart, each sample four channel bytes.
void boxPass(std::uint8_t* first, int count, std::ptrdiff_t step, int radius, std::vector<std::uint32_t>& scratch) {
    // The samples are copied first because the results overwrite them in place, while the sliding
    // window still has to subtract the original values as they leave it.
    scratch.assign(static_cast<std::size_t>(count) * 4, 0);
    for (int i = 0; i < count; ++i)
        for (int c = 0; c < 4; ++c) scratch[static_cast<std::size_t>(i) * 4 + c] = first[i * step + c];
    const std::uint32_t width = 2 * static_cast<std::uint32_t>(radius) + 1;
    std::uint32_t sum[4] = {0, 0, 0, 0};
    // Preloads samples 0 to radius - 1. The main loop adds sample i + radius before it writes, so
    // at i = 0 the window is complete.
    for (int i = 0; i < std::min(radius, count); ++i)
        for (int c = 0; c < 4; ++c) sum[c] += scratch[static_cast<std::size_t>(i) * 4 + c];
    for (int i = 0; i < count; ++i) {
        const int enter = i + radius;
        const int leave = i - radius - 1;
        for (int c = 0; c < 4; ++c) {
            if (enter < count) sum[c] += scratch[static_cast<std::size_t>(enter) * 4 + c];
            if (leave >= 0) sum[c] -= scratch[static_cast<std::size_t>(leave) * 4 + c];
            // Rounded division by the full window width, at the ends too. With radius 1 the
            // samples 0, 90, 0 all become (90 + 1) / 3 = 30.
            first[i * step + c] = static_cast<std::uint8_t>((sum[c] + width / 2) / width);
        }
    }
}

}  // namespace

void Canvas::blur(int boxRadius) {
    if (boxRadius <= 0) return;
    cairo_surface_flush(surface_);
    unsigned char* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    std::vector<std::uint32_t> scratch;
    // Each pass treats rows, where neighbours are 4 bytes apart, and then columns, where they are
    // one stride apart. All four bytes get the same treatment, so channel order is irrelevant, and
    // averaging premultiplied values keeps transparent pixels from tinting the result.
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < height_; ++y) boxPass(data + static_cast<std::ptrdiff_t>(y) * stride, width_, 4, boxRadius, scratch);
        for (int x = 0; x < width_; ++x) boxPass(data + static_cast<std::ptrdiff_t>(x) * 4, height_, stride, boxRadius, scratch);
    }
    cairo_surface_mark_dirty(surface_);
}

void Canvas::paint(const Canvas& other, double x, double y, double opacity, cairo_operator_t op) {
    cairo_save(cr_);
    // Drops any scale set on the context, so x, y and the other canvas count real pixels. Without
    // this, a layer of a canvas at scale 2 would be enlarged a second time. The restore brings
    // back the scale, operator and source.
    cairo_identity_matrix(cr_);
    cairo_set_operator(cr_, op);
    cairo_set_source_surface(cr_, other.surface_, x, y);
    cairo_paint_with_alpha(cr_, opacity);
    cairo_restore(cr_);
    check("painting a layer");
}

void Canvas::clearOutside(int x0, int y0, int x1, int y1) {
    cairo_surface_flush(surface_);
    unsigned char* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    for (int y = 0; y < height_; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < width_; ++x)
            if (x < x0 || x > x1 || y < y0 || y > y1) row[x] = 0;
    }
    cairo_surface_mark_dirty(surface_);
}

RgbaPixels Canvas::toRgba() const {
    cairo_surface_flush(surface_);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    RgbaPixels out(width_, height_);
    for (int y = 0; y < height_; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < width_; ++x) {
            const std::uint32_t argb = row[x];
            const std::uint32_t a = argb >> 24;
            std::uint8_t* p = out.at(x, y);
            p[3] = static_cast<std::uint8_t>(a);
            // Skips the division by alpha below; the colour bytes stay 0 until the bleed fills
            // them.
            if (a == 0) continue;
            for (int c = 0; c < 3; ++c) {
                const std::uint32_t premultiplied = (argb >> (16 - 8 * c)) & 0xff;
                // Undoes the premultiplication with rounding. Precision is lost at low alpha: 200
                // at alpha 128 is stored as 100 and comes back as (25500 + 64) / 128 = 199. The
                // cap at 255 covers a channel larger than its alpha, which would not fit a byte.
                p[c] = static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (premultiplied * 255 + a / 2) / a));
            }
        }
    }

    // Colour bleed into transparent pixels, one ring per round; a ring reads only the pixels
    // that were visible or filled before it.
    std::vector<std::uint8_t> filled(static_cast<std::size_t>(width_) * height_);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) filled[static_cast<std::size_t>(y) * width_ + x] = out.at(x, y)[3] != 0;
    for (int ring = 0; ring < 2; ++ring) {
        // New marks go into a copy, so the outcome does not depend on scan order. Marking in place
        // would let a pixel filled early feed its right and lower neighbours within the same ring.
        std::vector<std::uint8_t> next = filled;
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) {
                if (filled[static_cast<std::size_t>(y) * width_ + x]) continue;
                std::uint32_t sum[3] = {0, 0, 0};
                std::uint32_t n = 0;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx;
                        const int ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= width_ || ny >= height_) continue;
                        if (!filled[static_cast<std::size_t>(ny) * width_ + nx]) continue;
                        const std::uint8_t* q = out.at(nx, ny);
                        for (int c = 0; c < 3; ++c) sum[c] += q[c];
                        ++n;
                    }
                }
                if (n == 0) continue;
                std::uint8_t* p = out.at(x, y);
                // Only colour is written and alpha stays 0, so the pixel remains invisible.
                // Neighbours count equally, whatever their alpha.
                for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>((sum[c] + n / 2) / n);
                next[static_cast<std::size_t>(y) * width_ + x] = 1;
            }
        }
        filled = std::move(next);
    }
    return out;
}
