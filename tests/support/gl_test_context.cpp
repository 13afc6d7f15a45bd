/*
 * Opens a window with an OpenGL context and reads back what a test drew, either directly from the
 * back buffer or from a copy taken just before each swap. The copy is needed because a swap leaves
 * the back buffer undefined. OpenGL counts rows from the bottom, so the readers flip y.
 */
#include "support/gl_test_context.h"

#include <GL/gl.h>

#include <algorithm>

GlTestContext::GlTestContext(int width, int height) : w(width), h(height) {
    if (!platform::initVideo()) return;
    glWindow.window = platform::createWindow("orvanta test", 0, 0, w, h);
    glWindow.deviceContext = glWindow.window;
    glWindow.renderingContext = platform::createGlContext(glWindow.window);
    if (ok()) {
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadBuffer(GL_BACK);
    }
}

GlTestContext::~GlTestContext() {
    // The hook holds a pointer to this object, so it must go before the object does.
    platform::setBeforeSwapHook(nullptr, nullptr);
    platform::deleteGlContext(glWindow.renderingContext);
    platform::destroyWindow(glWindow.window);
}

std::vector<std::uint8_t> GlTestContext::pixels() const {
    std::vector<std::uint8_t> bottomUp(static_cast<std::size_t>(w) * h * 4);
    glFinish();
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<std::uint8_t> topDown(bottomUp.size());
    const std::size_t row = static_cast<std::size_t>(w) * 4;
    // With h = 400, output row 0 comes from row 399 of the read.
    for (int y = 0; y < h; ++y)
        std::copy_n(bottomUp.data() + (h - 1 - y) * row, row, topDown.data() + y * row);
    return topDown;
}

std::array<std::uint8_t, 4> GlTestContext::pixel(int x, int y) const {
    std::array<std::uint8_t, 4> p{};
    glFinish();
    glReadPixels(x, h - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
    return p;
}

void GlTestContext::captureFrames() { platform::setBeforeSwapHook(&GlTestContext::onSwap, this); }

void GlTestContext::onSwap(void* self) {
    auto* ctx = static_cast<GlTestContext*>(self);
    ctx->frame = ctx->pixels();
}

std::array<std::uint8_t, 4> GlTestContext::framePixel(int x, int y) const {
    // at() throws when no swap has been captured yet.
    const std::size_t at = (static_cast<std::size_t>(y) * w + x) * 4;
    return {frame.at(at), frame.at(at + 1), frame.at(at + 2), frame.at(at + 3)};
}
