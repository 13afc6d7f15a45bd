#include "portal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr double pi = 3.14159265358979323846;

// Geometry of the arch, in picture units. The two side arcs are centred on the springing line,
// each `archCentreShift` beyond the axis on the far side, which points the top.
constexpr double archHalfWidth = 97.0;
constexpr double archApex = 90.0;
constexpr double archBase = 318.0;
constexpr double archCentreShift = 34.0;
constexpr double horizon = 246.0;

// A small deterministic generator (SplitMix64), so the painting is the same on every run.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    double next() {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        z ^= z >> 31;
        return static_cast<double>(z >> 11) / 9007199254740992.0;
    }
    double between(double low, double high) { return low + (high - low) * next(); }

private:
    std::uint64_t state_;
};

double archRadius(double inset) { return archHalfWidth + archCentreShift - inset; }

double springLine() {
    const double r = archRadius(0);
    return archApex + std::sqrt(r * r - archCentreShift * archCentreShift);
}

// The arch outline shrunk by `inset` on every side.
void archPath(cairo_t* cr, double inset) {
    const double r = archRadius(inset);
    const double spring = springLine();
    const double left = portalAxis - archHalfWidth + inset;
    const double right = portalAxis + archHalfWidth - inset;
    const double bottom = archBase - inset;
    const double apexAngle = 2 * pi - std::acos(-archCentreShift / r);
    cairo_new_sub_path(cr);
    cairo_move_to(cr, left, bottom);
    cairo_line_to(cr, left, spring);
    cairo_arc(cr, portalAxis + archCentreShift, spring, r, pi, apexAngle);
    cairo_arc(cr, portalAxis - archCentreShift, spring, r, 2 * pi - std::acos(archCentreShift / r), 2 * pi);
    cairo_line_to(cr, right, bottom);
    cairo_close_path(cr);
}

// A ridge line for the left half, from the arch's edge (t = 0) to the axis (t = 1): `base` gives
// the height above the horizon at t, and ridged noise (folded sine octaves) adds sharp peaks
// scaled by `roughness`.
std::vector<double> ridge(std::uint64_t seed, double roughness, double (*base)(double)) {
    constexpr int segments = 160;
    constexpr int octaves = 5;
    Random random(seed);
    double phase[octaves];
    for (double& p : phase) p = random.between(0, pi);
    std::vector<double> h(segments + 1, 0.0);
    for (int i = 0; i <= segments; ++i) {
        const double t = static_cast<double>(i) / segments;
        double rock = 0;
        double amplitude = 1.0;
        double frequency = 2.3;
        for (int k = 0; k < octaves; ++k) {
            const double fold = 1.0 - std::abs(std::sin(pi * frequency * t + phase[k]));
            rock += amplitude * fold * fold;
            amplitude *= 0.45;
            frequency *= 2.1;
        }
        // Calm the rock at the axis so the two mirrored halves meet without a notch.
        const double calm = 1.0 - std::pow(t, 6);
        h[static_cast<std::size_t>(i)] = base(t) + roughness * (rock - 0.6) * calm;
    }
    return h;
}

// Closed path of a ridge mirrored about the axis, from the horizon-side `floor` up to the ridge.
void ridgePath(cairo_t* cr, const std::vector<double>& h, double floor) {
    const int segments = static_cast<int>(h.size()) - 1;
    const double left = portalAxis - archHalfWidth;
    cairo_move_to(cr, left, floor);
    for (int i = 0; i <= segments; ++i)
        cairo_line_to(cr, left + archHalfWidth * i / segments, std::min(floor, horizon - h[static_cast<std::size_t>(i)]));
    for (int i = segments - 1; i >= 0; --i)
        cairo_line_to(cr, portalAxis + archHalfWidth * (segments - i) / segments,
                      std::min(floor, horizon - h[static_cast<std::size_t>(i)]));
    cairo_line_to(cr, portalAxis + archHalfWidth, floor);
    cairo_close_path(cr);
}

constexpr Rgb skyTop = rgb(9, 13, 46);
constexpr Rgb skyHigh = rgb(26, 26, 84);
constexpr Rgb skyLow = rgb(78, 46, 118);
constexpr Rgb skyHorizon = rgb(214, 118, 132);
constexpr Rgb moonLight = rgb(255, 247, 232);
constexpr Rgb moonShade = rgb(212, 208, 236);
constexpr Rgb haloColour = rgb(176, 168, 255);
constexpr Rgb lanternWarm = rgb(255, 176, 84);
constexpr Rgb lanternCore = rgb(255, 236, 190);
constexpr Rgb rimTop = rgb(214, 222, 255);
constexpr Rgb rimBottom = rgb(255, 196, 160);

// Heights above the horizon across the left half: distant peaks that dip at the middle, a
// middle range sloping into the sea, and near cliffs that frame the sides.
double farBase(double t) { return 22 + 10 * std::sin(pi * t * 1.1) - 16 * std::pow(t, 4); }
double midBase(double t) { return 44 - 62 * t; }
double nearBase(double t) { return 56 * (1 - std::pow(t / 0.42, 1.25)) - 30 * t; }

struct Range {
    std::uint64_t seed;
    double roughness;
    double (*base)(double);
    Rgb top, bottom;
    double floor;
    bool inSea;  // stands in the water and is mirrored in it
};

constexpr Range ranges[] = {
    {0x5eed0010, 12, farBase, rgb(98, 66, 142), rgb(156, 92, 144), horizon, true},
    {0x5eed0011, 14, midBase, rgb(46, 36, 98), rgb(74, 52, 114), horizon, true},
    {0x5eed0012, 13, nearBase, rgb(14, 15, 42), rgb(20, 20, 54), archBase + 4, false},
};

struct Lantern {
    double x, y, size;
};

class Painter {
public:
    Painter(Canvas& canvas, double scale, double offsetX, double offsetY)
        : canvas_(canvas), scale_(scale), offsetX_(offsetX), offsetY_(offsetY),
          moonRadius_(fine() ? 22.0 : 22.0 + (0.45 - scale) * 45.0), moonY_(150.0 + (moonRadius_ - 22.0) * 0.6) {}

    void paint() {
        Canvas scene(canvas_.width(), canvas_.height());
        cairo_t* cr = scene.context();
        place(cr);
        archPath(cr, rimInset());
        cairo_clip(cr);
        sky(scene);
        if (!small()) stars(cr);
        moon(scene);
        sea(cr);
        reflections(cr);
        glints(cr);
        ridges(cr);
        if (!small()) lanterns(scene);
        glow(canvas_);
        canvas_.paint(scene, 0, 0, 1.0);
        rim(canvas_.context());
    }

private:
    // Levels of detail by the size of a picture unit on the canvas: the full painting from about
    // half size up, a plainer one for icons, the plainest where the arch is under ~40 pixels wide.
    bool fine() const { return scale_ >= 0.45; }
    bool small() const { return scale_ < 0.2; }

    // Picture units per canvas pixel.
    double pixel() const { return 1.0 / scale_; }
    double rimInset() const { return fine() ? 4.0 : 1.3 * pixel(); }

    void place(cairo_t* cr) const {
        cairo_identity_matrix(cr);
        cairo_translate(cr, offsetX_, offsetY_);
        cairo_scale(cr, scale_, scale_);
    }

    std::unique_ptr<Canvas> layer() const {
        auto made = std::make_unique<Canvas>(canvas_.width(), canvas_.height());
        place(made->context());
        return made;
    }

    int blurPixels(double units) const { return std::max(1, static_cast<int>(std::lround(units * scale_))); }

    void sky(Canvas& scene) const {
        cairo_t* cr = scene.context();
        setLinear(cr, 0, archApex, 0, horizon, {{0.0, skyTop}, {0.42, skyHigh}, {0.80, skyLow}, {1.0, skyHorizon}});
        cairo_paint(cr);

        // A wide soft dawn glow where the sky meets the sea.
        cairo_save(cr);
        cairo_translate(cr, portalAxis, horizon);
        cairo_scale(cr, 1.0, 0.42);
        setRadial(cr, 0, 0, 0, 0, 0, 120, {{0.0, rgb(255, 170, 150), 0.55}, {0.5, rgb(220, 110, 150), 0.20}, {1.0, rgb(160, 80, 150), 0.0}});
        cairo_paint(cr);
        cairo_restore(cr);
    }

    void stars(cairo_t* cr) const {
        Random random(0x5eed0001);
        const int count = fine() ? 260 : 12;
        for (int i = 0; i < count; ++i) {
            const double x = portalAxis + random.between(-archHalfWidth, archHalfWidth);
            const double y = random.between(archApex, horizon - 6);
            const double height = (horizon - y) / (horizon - archApex);  // 1 at the top, 0 at the horizon
            const double moonDistance = std::hypot(x - portalAxis, y - moonY_);
            const double brightness = random.next();
            const double alpha = std::clamp(height * 1.4 - 0.15, 0.0, 1.0) * (0.35 + 0.65 * brightness) *
                                 std::clamp((moonDistance - 30) / 50, 0.0, 1.0);
            if (alpha <= 0.02) continue;
            const double radius = (0.35 + 0.75 * brightness * brightness) * (fine() ? 1.0 : pixel());
            const Rgb tint = random.next() < 0.25 ? rgb(255, 226, 200) : rgb(220, 230, 255);
            setColour(cr, tint, alpha);
            cairo_arc(cr, x, y, radius, 0, 2 * pi);
            cairo_fill(cr);
            if (fine() && brightness > 0.93 && height > 0.3) {
                setColour(cr, tint, alpha * 0.9);
                sparklePath(cr, x, y, 3.5 + 3 * (brightness - 0.93) * 30, 0.6);
                cairo_fill(cr);
            }
        }
    }

    void moon(Canvas& scene) const {
        cairo_t* cr = scene.context();
        // The halo: a broad falloff and a faint ring.
        setRadial(cr, portalAxis, moonY_, moonRadius_ * 0.8, portalAxis, moonY_, moonRadius_ * 4.2, {{0.0, haloColour, 0.42}, {0.35, haloColour, 0.14}, {1.0, haloColour, 0.0}});
        cairo_paint(cr);
        if (fine()) {
            setColour(cr, haloColour, 0.10);
            cairo_set_line_width(cr, 1.2);
            cairo_arc(cr, portalAxis, moonY_, moonRadius_ * 2.35, 0, 2 * pi);
            cairo_stroke(cr);
        }

        // The disc, lit from above, with soft seas on it.
        setRadial(cr, portalAxis - moonRadius_ * 0.3, moonY_ - moonRadius_ * 0.35, 0,
                                                            portalAxis, moonY_, moonRadius_, {{0.0, moonLight}, {0.7, rgb(246, 238, 236)}, {1.0, moonShade}});
        cairo_arc(cr, portalAxis, moonY_, moonRadius_, 0, 2 * pi);
        cairo_fill(cr);
        if (!small()) {
            cairo_save(cr);
            cairo_arc(cr, portalAxis, moonY_, moonRadius_, 0, 2 * pi);
            cairo_clip(cr);
            struct Sea {
                double dx, dy, r, alpha;
            };
            const Sea seas[] = {{-0.28, -0.12, 0.42, 0.15}, {0.18, -0.3, 0.3, 0.11}, {0.3, 0.28, 0.26, 0.09}};
            for (const Sea& sea : seas) {
                const double cx = portalAxis + sea.dx * moonRadius_;
                const double cy = moonY_ + sea.dy * moonRadius_;
                // Drawn stretched and tilted, so the seas read as a band across the disc.
                cairo_save(cr);
                cairo_translate(cr, cx, cy);
                cairo_rotate(cr, -0.45);
                cairo_scale(cr, 1.5, 0.75);
                setRadial(cr, 0, 0, 0, 0, 0, sea.r * moonRadius_, {{0.0, rgb(150, 146, 190), sea.alpha}, {1.0, rgb(150, 146, 190), 0.0}});
                cairo_paint(cr);
                cairo_restore(cr);
            }
            cairo_restore(cr);
        }
    }

    void sea(cairo_t* cr) const {
        setLinear(cr, 0, horizon, 0, archBase, {{0.0, rgb(74, 50, 110)}, {0.2, rgb(36, 31, 84)}, {1.0, rgb(9, 12, 36)}});
        cairo_rectangle(cr, 0, horizon, 400, archBase - horizon + 10);
        cairo_fill(cr);

        // The moon's light lying on the water below it.
        cairo_save(cr);
        cairo_rectangle(cr, 0, horizon, 400, archBase - horizon + 10);
        cairo_clip(cr);
        cairo_translate(cr, portalAxis, horizon + 20);
        cairo_scale(cr, 0.32, 1.0);
        setRadial(cr, 0, 0, 0, 0, 0, 75, {{0.0, haloColour, 0.30}, {1.0, haloColour, 0.0}});
        cairo_paint(cr);
        cairo_restore(cr);
    }

    // Short glints on the ripples under the moon, denser and finer towards the horizon.
    void glints(cairo_t* cr) const {
        Random random(0x5eed0002);
        const bool full = fine();
        const int count = full ? 260 : small() ? 10 : 22;
        for (int i = 0; i < count; ++i) {
            const double depth = std::pow(random.next(), 1.5);  // 0 at the horizon, 1 at the shore
            const double y = horizon + 1.2 + depth * (archBase - horizon - 3);
            const double spread = 3.0 + 26.0 * depth;
            const double across = (random.next() + random.next() + random.next() - 1.5) / 1.5;  // roughly bell-shaped
            const double x = portalAxis + across * spread;
            const double half = (1.0 + 5.0 * depth) * random.between(0.5, 1.3) * (full ? 1.0 : 1.6);
            const double thickness = full ? 0.55 + 0.7 * depth : 1.2 * pixel();
            const double alpha = 0.85 * (1.0 - 0.45 * depth) * random.between(0.35, 1.0) * (1.0 - across * across * 0.7);
            setLinear(cr, x - half, 0, x + half, 0, {{0.0, moonLight, 0.0}, {0.5, moonLight, alpha}, {1.0, moonLight, 0.0}});
            cairo_rectangle(cr, x - half, y - thickness / 2, 2 * half, thickness);
            cairo_fill(cr);
        }

        // The bright seam of the horizon.
        setLinear(cr, portalAxis - archHalfWidth, 0, portalAxis + archHalfWidth, 0, {{0.0, rgb(255, 190, 170), 0.0}, {0.5, rgb(255, 214, 190), 0.8}, {1.0, rgb(255, 190, 170), 0.0}});
        cairo_rectangle(cr, portalAxis - archHalfWidth, horizon - 0.5, 2 * archHalfWidth, std::max(1.0, pixel()));
        cairo_fill(cr);
    }

    void reflections(cairo_t* cr) const {
        for (const Range& range : ranges) {
            if (!range.inSea) continue;
            cairo_save(cr);
            cairo_translate(cr, 0, 2 * horizon);
            cairo_scale(cr, 1, -1);
            ridgePath(cr, ridge(range.seed, range.roughness, range.base), horizon);
            cairo_restore(cr);
            setColour(cr, range.top, 0.3);
            cairo_fill(cr);
        }
    }

    void ridges(cairo_t* cr) const {
        for (const Range& range : ranges) {
            const std::vector<double> h = ridge(range.seed, range.roughness, range.base);
            double peak = 0;
            for (double v : h) peak = std::max(peak, v);
            ridgePath(cr, h, range.floor);
            setLinear(cr, 0, horizon - peak, 0, range.floor, {{0.0, range.top}, {1.0, range.bottom}});
            cairo_fill(cr);

            // Haze at the foot of each range in the sea sets it back from the one before it.
            if (range.inSea) {
                setLinear(cr, 0, horizon - 24, 0, horizon, {{0.0, rgb(170, 100, 150), 0.0}, {1.0, rgb(170, 100, 150), 0.38}});
                cairo_rectangle(cr, 0, horizon - 24, 400, 24);
                cairo_fill(cr);
            }
        }
    }

    // Paper lanterns: some afloat with their broken reflections, a few rising into the sky.
    void lanterns(Canvas& scene) const {
        const bool full = fine();
        const std::vector<Lantern> afloat = full
            ? std::vector<Lantern>{{-56, 286, 1.0}, {44, 298, 1.15}, {-26, 268, 0.7}, {68, 274, 0.8},
                                   {-80, 308, 1.3}, {14, 261, 0.55}, {86, 300, 1.1}}
            : std::vector<Lantern>{{-52, 290, 2.0}, {52, 290, 2.0}};
        const std::vector<Lantern> aloft = full
            ? std::vector<Lantern>{{-62, 176, 0.8}, {58, 196, 0.65}, {-34, 218, 0.5}, {30, 120, 0.55}}
            : std::vector<Lantern>{};

        auto glowLayer = layer();
        cairo_t* g = glowLayer->context();
        cairo_t* cr = scene.context();
        auto body = [&](double x, double y, double s) {
            setColour(g, lanternWarm, 0.95);
            cairo_arc(g, x, y, 4.2 * s, 0, 2 * pi);
            cairo_fill(g);
            cairo_save(cr);
            cairo_translate(cr, x, y);
            cairo_scale(cr, 1.55 * s, 2.0 * s);
            cairo_arc(cr, 0, 0, 1, 0, 2 * pi);
            cairo_restore(cr);
            setRadial(cr, x, y + 0.4 * s, 0, x, y, 2.0 * s, {{0.0, lanternCore}, {1.0, lanternWarm}});
            cairo_fill(cr);
        };
        for (const Lantern& lantern : afloat) {
            const double x = portalAxis + lantern.x;
            const double s = lantern.size;
            body(x, lantern.y - 2.0 * s, s);
            for (int k = 0; k < 3; ++k) {
                const double half = (2.6 - 0.6 * k) * s;
                const double y = lantern.y + (1.6 + 2.4 * k) * s;
                setColour(cr, lanternWarm, 0.55 - 0.15 * k);
                cairo_rectangle(cr, x - half, y, 2 * half, std::max(0.7 * s, full ? 0.7 : pixel()));
                cairo_fill(cr);
            }
        }
        for (const Lantern& lantern : aloft) body(portalAxis + lantern.x, lantern.y, lantern.size);
        glowLayer->blur(blurPixels(3.0));
        scene.paint(*glowLayer, 0, 0, 0.75, CAIRO_OPERATOR_ADD);
    }

    // Light spilling out of the arch onto the dark around it.
    void glow(Canvas& target) const {
        auto light = layer();
        cairo_t* cr = light->context();
        archPath(cr, 0);
        setLinear(cr, 0, archApex, 0, archBase, {{0.0, rgb(120, 130, 255), 0.55}, {0.6, rgb(170, 110, 200), 0.55}, {1.0, rgb(255, 150, 140), 0.45}});
        cairo_set_line_width(cr, 3.0);
        cairo_stroke(cr);
        light->blur(blurPixels(2.4));
        target.paint(*light, 0, 0, 1.0);
    }

    static void setMetal(cairo_t* cr) {
        setLinear(cr, 0, archApex, 0, archBase, {{0.0, rimTop}, {0.55, rgb(206, 186, 236)}, {1.0, rimBottom}});
    }

    void rim(cairo_t* cr) const {
        place(cr);

        if (!fine()) {
            // One line, a pixel wide, is all the rim a small icon can carry.
            setMetal(cr);
            cairo_set_line_width(cr, pixel());
            archPath(cr, 0.5 * pixel());
            cairo_stroke(cr);
            return;
        }

        // A dark band between the two rim lines makes them read as a moulding.
        archPath(cr, 0);
        archPath(cr, rimInset());
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        setColour(cr, rgb(10, 12, 34), 0.85);
        cairo_fill(cr);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);

        setMetal(cr);
        cairo_set_line_width(cr, 1.6);
        archPath(cr, 0.8);
        cairo_stroke(cr);
        cairo_set_line_width(cr, 0.9);
        archPath(cr, rimInset() - 0.45);
        cairo_stroke(cr);

        // The keystone sparkle at the apex and a small one at each foot.
        setColour(cr, rgb(236, 240, 255));
        sparklePath(cr, portalAxis, archApex + 1, 8.5, 1.4);
        cairo_fill(cr);
        setColour(cr, rimBottom, 0.9);
        for (double side : {-1.0, 1.0}) {
            sparklePath(cr, portalAxis + side * archHalfWidth, archBase, 4.5, 1.0);
            cairo_fill(cr);
        }
    }

    Canvas& canvas_;
    double scale_;
    double offsetX_;
    double offsetY_;
    double moonRadius_;
    double moonY_;
};

}  // namespace

void sparklePath(cairo_t* cr, double x, double y, double arm, double waist) {
    cairo_move_to(cr, x, y - arm);
    cairo_curve_to(cr, x + waist * 0.3, y - waist * 0.3, x + waist * 0.3, y - waist * 0.3, x + arm, y);
    cairo_curve_to(cr, x + waist * 0.3, y + waist * 0.3, x + waist * 0.3, y + waist * 0.3, x, y + arm);
    cairo_curve_to(cr, x - waist * 0.3, y + waist * 0.3, x - waist * 0.3, y + waist * 0.3, x - arm, y);
    cairo_curve_to(cr, x - waist * 0.3, y - waist * 0.3, x - waist * 0.3, y - waist * 0.3, x, y - arm);
    cairo_close_path(cr);
}

void paintPortal(Canvas& canvas, double scale, double offsetX, double offsetY) {
    Painter(canvas, scale, offsetX, offsetY).paint();
}

void paintPortalIcon(Canvas& canvas) {
    const int size = std::min(canvas.width(), canvas.height());
    // The arch's width in whole pixels, with the same parity as the canvas so it centres exactly.
    const double width = 2.0 * std::round(size * 0.38);
    const double scale = width / (2 * archHalfWidth);
    const double offsetX = (canvas.width() - width) / 2 - scale * (portalAxis - archHalfWidth);
    // The full painting's sparkles stand out above the apex and below the base.
    const bool sparkles = scale >= 0.45;
    const double top = archApex - (sparkles ? 9.5 : 0.0);
    const double bottom = archBase + (sparkles ? 4.5 : 0.0);
    const double margin = (canvas.height() - scale * (bottom - top)) / 2;
    const double offsetY = std::round(margin + scale * (archBase - top)) - scale * archBase;
    paintPortal(canvas, scale, offsetX, offsetY);
}
