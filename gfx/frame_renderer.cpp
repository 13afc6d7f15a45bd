#include "gfx/frame_renderer.h"

#include "gfx/quad_layer.h"

#include <algorithm>

namespace {

void fillRect(const Rect& r) { drawQuad(r.x, r.y, r.width, r.height); }

}  // namespace

float levelAlpha(std::uint16_t level) {
    const float quotient = static_cast<float>(level) / 15000.0f;
    return static_cast<float>(static_cast<double>(quotient) * 0.7 + 0.3);
}

FrameRenderer::FrameRenderer(std::span<const unsigned> imageIds, std::span<const unsigned> doubleSizeIds,
                             int viewportWidth)
    : count(imageIds.size()), textures(std::make_unique<Texture[]>(imageIds.size())), singleIds(imageIds),
      doubleIds(doubleSizeIds.size() == imageIds.size() ? doubleSizeIds : std::span<const unsigned>{}) {
    complete = load(viewportWidth > frameUnits);
}

bool FrameRenderer::load(bool doubleSizeImages) {
    loadedDoubleSize = doubleSizeImages && !doubleIds.empty();
    const std::span<const unsigned> ids = loadedDoubleSize ? doubleIds : singleIds;
    for (std::size_t i = 0; i < count; ++i)
        if (!loadImageTexture(ids[i], textures[i])) return false;
    return true;
}

// Transparent texels leave the blended frame as it was, so leaving them out changes no pixel.
// The part drawn keeps one transparent texel around the opaque ones: where units and pixels do
// not meet texel for pixel, linear filtering still reaches an opaque texel from a pixel that
// close. An image drawn at another size than its own, or its double, is drawn whole.
void FrameRenderer::drawImage(std::size_t image, const Rect& rect, Coverage coverage) const {
    if (image >= count) return;
    const Texture& texture = textures[image];
    const int texelsPerUnit = loadedDoubleSize ? 2 : 1;
    if (coverage == Coverage::opaqueBounds && rect.width * texelsPerUnit == texture.width() &&
        rect.height * texelsPerUnit == texture.height()) {
        const PixelBounds& opaque = texture.opaque();
        if (opaque.empty()) return;
        const PixelBounds part{std::max(opaque.left - 1, 0), std::max(opaque.top - 1, 0),
                               std::min(opaque.right + 1, texture.width()), std::min(opaque.bottom + 1, texture.height())};
        drawImagePart(texture, rect.x, rect.y, part, texelsPerUnit);
        return;
    }
    setQuadTexture(texture.name());
    fillRect(rect);
}

void FrameRenderer::fitViewport(int width, int height) {
    const bool wantDoubleSize = width > frameUnits || height > frameUnits;
    if (wantDoubleSize == loadedDoubleSize || doubleIds.empty() || load(wantDoubleSize)) return;
    doubleIds = {};
    load(false);
}

void FrameRenderer::draw(const FrameView& frame, Coverage coverage) const {
#ifdef ORVANTA_GL_EMULATION
    // The browser's fixed-function emulation builds its shaders during the first frame, and that
    // frame comes out with every quad in the colour set for the quad before it (the left half
    // lit, the right half at the left's level, a white volume track). Every later frame is
    // right, and a paused page draws no second frame on its own: the first is drawn twice.
    if (!drawnBefore) drawLayers(frame, coverage);
    drawnBefore = true;
#endif
    drawLayers(frame, coverage);
}

void FrameRenderer::drawLayers(const FrameView& frame, Coverage coverage) const {
    // The units are stretched over the viewport: at one pixel a unit the 1× images land texel
    // for pixel, at two the 2× ones, and any other scale is filtered linearly.
    beginFrame(frame.viewportWidth, frame.viewportHeight);
    beginQuads(frameUnits);

    setQuadColour(1.0f, 1.0f, 1.0f, levelAlpha(frame.leftLevel));
    drawImage(frame.leftHalfImage, frame.halves, coverage);
    setQuadColour(1.0f, 1.0f, 1.0f, levelAlpha(frame.rightLevel));
    drawImage(frame.rightHalfImage, frame.halves, coverage);

    setQuadColour(1.0f, 1.0f, 1.0f, 0.5f);
    drawImage(frame.logoImage, frame.logo, coverage);

    setQuadColour(1.0f, 1.0f, 1.0f, 1.0f);
    drawImage(frame.titleImage, frame.title, coverage);

    // A hovered button gets a plain dark blue backdrop that shows through its image's
    // transparent parts.
    for (const ButtonView& button : frame.buttons) {
        if (button.hovered) {
            setQuadTextured(false);
            setQuadColour(0.0f, 0.0f, 0.4f, 1.0f);
            fillRect(button.rect);
            setQuadTextured(true);
        }
        setQuadColour(1.0f, 1.0f, 1.0f, 1.0f);
        drawImage(button.image, button.rect, coverage);
    }

    setQuadTextured(false);
    setQuadColour(0.2f, 0.2f, 0.25f, 1.0f);
    fillRect(frame.volumeTrack);
    setQuadColour(1.0f, 1.0f, 1.0f, 1.0f);
    fillRect(frame.knob);
    setQuadColour(0.2f, 0.2f, 0.25f, 1.0f);
    fillRect(frame.seekTrack);
    setQuadColour(0.7f, 0.7f, 0.7f, 1.0f);
    fillRect(frame.fill);
    endQuads();
}
