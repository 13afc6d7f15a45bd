#pragma once
// A hidden 400 x 400 window with a current OpenGL context, for tests that draw and read back.
// Run such tests with SDL_VIDEODRIVER=offscreen (no X server needed) or under Xvfb.
#include "platform/gl_window.h"

#include <array>
#include <cstdint>
#include <vector>

class GlTestContext {
public:
    GlTestContext(int width = 400, int height = 400);
    ~GlTestContext();
    GlTestContext(const GlTestContext&) = delete;
    GlTestContext& operator=(const GlTestContext&) = delete;

    bool ok() const { return glWindow.renderingContext != nullptr; }
    GlWindow& window() { return glWindow; }

    // RGBA of the pixel at window coordinates (x, y), y downward, from the buffer being drawn.
    std::array<std::uint8_t, 4> pixel(int x, int y) const;
    // The whole drawing buffer, rows top first, RGBA.
    std::vector<std::uint8_t> pixels() const;

    // Captures the back buffer at every swap: lastFrame() is what the last swap presented.
    void captureFrames();
    const std::vector<std::uint8_t>& lastFrame() const { return frame; }
    std::array<std::uint8_t, 4> framePixel(int x, int y) const;

    int width() const { return w; }
    int height() const { return h; }

private:
    static void onSwap(void* self);
    GlWindow glWindow;
    int w, h;
    std::vector<std::uint8_t> frame;
};
