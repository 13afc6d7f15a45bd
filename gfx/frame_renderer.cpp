#include "gfx/frame_renderer.h"

#include <GL/gl.h>

namespace {

void fillRect(const Rect& r) { drawQuad(r.x, r.y, r.width, r.height); }

}  // namespace

float levelAlpha(std::uint16_t level) {
    const float quotient = static_cast<float>(level) / 15000.0f;
    return static_cast<float>(static_cast<double>(quotient) * 0.7 + 0.3);
}

FrameRenderer::FrameRenderer(std::span<const unsigned> imageIds)
    : count(imageIds.size()), textures(std::make_unique<Texture[]>(imageIds.size())) {
    for (std::size_t i = 0; i < count && complete; ++i) complete = loadImageTexture(imageIds[i], textures[i]);
}

// Transparent texels leave the blended frame as it was, so leaving them out changes no pixel. An
// image drawn at another size than its own is drawn whole.
void FrameRenderer::drawImage(std::size_t image, const Rect& rect, Coverage coverage) const {
    if (image >= count) return;
    const Texture& texture = textures[image];
    if (coverage == Coverage::opaqueBounds && rect.width == texture.width() && rect.height == texture.height()) {
        drawImagePart(texture, rect.x, rect.y, texture.opaque());
        return;
    }
    glBindTexture(GL_TEXTURE_2D, texture.name());
    fillRect(rect);
}

void FrameRenderer::draw(const FrameView& frame, Coverage coverage) const {
    glViewport(0, 0, frame.viewportWidth, frame.viewportHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, 400.0, 400.0, 0.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    glClearColor(8.0f / 255.0f, 12.0f / 255.0f, 30.0f / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glEnable(GL_TEXTURE_2D);

    glColor4f(1.0f, 1.0f, 1.0f, levelAlpha(frame.leftLevel));
    drawImage(frame.leftHalfImage, frame.halves, coverage);
    glColor4f(1.0f, 1.0f, 1.0f, levelAlpha(frame.rightLevel));
    drawImage(frame.rightHalfImage, frame.halves, coverage);

    glColor4f(1.0f, 1.0f, 1.0f, 0.5f);
    drawImage(frame.logoImage, frame.logo, coverage);

    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    drawImage(frame.titleImage, frame.title, coverage);

    // A hovered button gets a plain dark blue backdrop that shows through its image's
    // transparent parts.
    for (const ButtonView& button : frame.buttons) {
        if (button.hovered) {
            glDisable(GL_TEXTURE_2D);
            glColor4f(0.0f, 0.0f, 0.4f, 1.0f);
            fillRect(button.rect);
            glEnable(GL_TEXTURE_2D);
        }
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        drawImage(button.image, button.rect, coverage);
    }

    glDisable(GL_TEXTURE_2D);
    glColor4f(0.2f, 0.2f, 0.25f, 1.0f);
    fillRect(frame.volumeTrack);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    fillRect(frame.knob);
    glColor4f(0.2f, 0.2f, 0.25f, 1.0f);
    fillRect(frame.seekTrack);
    glColor4f(0.7f, 0.7f, 0.7f, 1.0f);
    fillRect(frame.fill);
}
