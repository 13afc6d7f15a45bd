#pragma once
// Drawing surfaces of the image generator: cairo ARGB32 canvases and the straight-alpha RGBA
// pixels that go into PNG files.
#include <cairo.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

// A colour with components 0 to 1.
struct Rgb {
    double r, g, b;
};

constexpr Rgb rgb(int r, int g, int b) { return {r / 255.0, g / 255.0, b / 255.0}; }

inline void setColour(cairo_t* cr, Rgb c, double alpha = 1.0) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

// One colour stop of a gradient, at `offset` 0 to 1 along it.
struct GradientStop {
    double offset;
    Rgb colour;
    double alpha = 1.0;
};

// Make a gradient the source of `cr`: linear from (x0, y0) to (x1, y1), or radial between the
// circles (cx0, cy0, r0) and (cx1, cy1, r1), in user space. The context holds the gradient for
// as long as it is the source.
void setLinear(cairo_t* cr, double x0, double y0, double x1, double y1, std::initializer_list<GradientStop> stops);
void setRadial(cairo_t* cr, double cx0, double cy0, double r0, double cx1, double cy1, double r1,
               std::initializer_list<GradientStop> stops);

// 8-bit RGBA with straight (not premultiplied) alpha, rows top first, no padding.
struct RgbaPixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bytes;

    RgbaPixels(int w, int h);
    std::uint8_t* at(int x, int y) { return bytes.data() + (static_cast<std::size_t>(y) * width + x) * 4; }
    const std::uint8_t* at(int x, int y) const { return bytes.data() + (static_cast<std::size_t>(y) * width + x) * 4; }
};

// A cairo image surface (premultiplied ARGB32, fully transparent when made) and one context on
// it. Throws std::runtime_error when cairo cannot make either.
class Canvas {
public:
    Canvas(int width, int height);
    explicit Canvas(const RgbaPixels& pixels);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    cairo_t* context() const { return cr_; }
    cairo_surface_t* surface() const { return surface_; }

    // Blurs the whole surface with three box passes of radius `boxRadius` pixels in each
    // direction (close to a Gaussian of sigma ≈ boxRadius). Pixels beyond the edges count as
    // transparent. Integer arithmetic, so the result is the same on every machine.
    void blur(int boxRadius);

    // Draws `other` with its top-left corner at (x, y) and the given opacity.
    void paint(const Canvas& other, double x, double y, double opacity,
               cairo_operator_t op = CAIRO_OPERATOR_OVER);

    // Makes every pixel outside the inclusive pixel rectangle [x0, x1] × [y0, y1] transparent.
    void clearOutside(int x0, int y0, int x1, int y1);

    // The pixels with straight alpha. A fully transparent pixel takes the mean colour of its
    // visible neighbours (two rings deep, else black), so that linear texture filtering at an
    // edge never pulls in a dark fringe.
    RgbaPixels toRgba() const;

private:
    void check(const char* what) const;

    int width_;
    int height_;
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
};
