// The drawing of one frame of the PlayerScreen: back to front, every OpenGL state it relies on
// set afresh, ending with exactly one buffer swap. Main thread, with the context current.
#include "player/player_screen.h"

#include "platform/window.h"

#include <GL/gl.h>

#include <cstdint>

namespace {

// Opacity of a picture half for a channel level: level / 15000 in single precision, then
// × 0.7 + 0.3 in double, narrowed. Levels from 15000 up give 1 or more, which OpenGL clamps.
float levelAlpha(std::uint16_t level) {
    const float quotient = static_cast<float>(level) / 15000.0f;
    return static_cast<float>(static_cast<double>(quotient) * 0.7 + 0.3);
}

// Left edge of the knob relative to the volume track: volume × 80 in single precision,
// truncated toward zero.
int knobOffset(float volume) { return static_cast<int>(volume * 80.0f); }

// Width of the progress fill: position / length × 380 in single precision, truncated toward
// zero. A zero length draws no fill. Not clamped to the track, but kept far enough inside the
// int range that the quad's edge cannot overflow; a quotient that is not a number draws none.
int fillWidth(std::uint64_t length, std::uint64_t position) {
    constexpr float widest = 1 << 20;
    if (length == 0) return 0;
    const float width = static_cast<float>(position) / static_cast<float>(length) * 380.0f;
    if (!(width > 0.0f)) return 0;
    if (width >= widest) return static_cast<int>(widest);
    return static_cast<int>(width);
}

void bind(const Texture& texture) { glBindTexture(GL_TEXTURE_2D, texture.name()); }

}  // namespace

void PlayerScreen::renderFrame() {
    glViewport(0, 0, viewportWidth, viewportHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, 400.0, 400.0, 0.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    glClearColor(8.0f / 255.0f, 12.0f / 255.0f, 30.0f / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glEnable(GL_TEXTURE_2D);

    // The halves sit 4 pixels higher than the window; each takes its own level query.
    bind(leftHalfTexture);
    glColor4f(1.0f, 1.0f, 1.0f, levelAlpha(player.levels().left));
    drawQuad(0, -4, 400, 400);
    bind(rightHalfTexture);
    glColor4f(1.0f, 1.0f, 1.0f, levelAlpha(player.levels().right));
    drawQuad(0, -4, 400, 400);

    glColor4f(1.0f, 1.0f, 1.0f, 0.5f);
    bind(logoTexture);
    drawQuad(0, 0, 400, 400);

    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    bind(titleTextures[wrapTrackIndex(currentTrack)]);
    drawQuad(0, 335, 400, 50);

    for (const Button& button : buttons) drawButton(button);

    glDisable(GL_TEXTURE_2D);
    glColor4f(0.2f, 0.2f, 0.25f, 1.0f);
    drawQuad(160, 24, 80, 2);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    drawQuad(160 + knobOffset(player.volume()), 15, 2, 20);
    glColor4f(0.2f, 0.2f, 0.25f, 1.0f);
    drawQuad(10, 50, 380, 4);
    glColor4f(0.7f, 0.7f, 0.7f, 1.0f);
    const std::uint64_t length = player.lengthBytes();
    const std::uint64_t position = player.positionBytes();
    drawQuad(10, 50, fillWidth(length, position), 4);

    platform::swapBuffers(glWindow ? glWindow->deviceContext : nullptr);
}

// A hovered button gets a plain dark blue backdrop that shows through its image's transparent
// parts. Texturing is on after every button.
void PlayerScreen::drawButton(const Button& button) {
    if (button.hovered) {
        glDisable(GL_TEXTURE_2D);
        glColor4f(0.0f, 0.0f, 0.4f, 1.0f);
        drawQuad(button.x, button.y, button.width, button.height);
    }
    bind(button.showAlternate ? button.alternateTexture : button.texture);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glEnable(GL_TEXTURE_2D);
    drawQuad(button.x, button.y, button.width, button.height);
}
