#include "player/player_screen.h"

#include <cstdint>

namespace {

// The drawn volume track spans x 160..240 and the seek track x 10..390; the zones leave out
// their outermost columns. Both bounds of every zone are included.
constexpr int volumeLeft = 160;
constexpr float volumeSpan = 80.0f;
constexpr int seekLeft = 10;
constexpr float seekSpan = 380.0f;

bool inVolumeZone(int px, int py) { return px >= 161 && px <= 239 && py >= 16 && py <= 34; }
bool inSeekZone(int px, int py) { return px >= 11 && px <= 389 && py >= 41 && py <= 59; }

// Border pixels belong to no button.
bool strictlyInside(const Button& b, int px, int py) {
    return b.x < px && px < b.x + b.width && b.y < py && py < b.y + b.height;
}

// (px − left) / span: the difference in integers (widened, so no pointer position can overflow
// it), then converted to single precision and divided in single precision.
float fractionAlong(int px, int left, float span) {
    return static_cast<float>(static_cast<std::int64_t>(px) - left) / span;
}

}  // namespace

bool PlayerScreen::hitTest(int px, int py) {
    bool any = false;
    for (Button& b : buttons) {
        b.hovered = strictlyInside(b, px, py);
        if (b.hovered) any = true;
    }
    if (inVolumeZone(px, py)) any = true;
    if (inSeekZone(px, py)) any = true;
    // While dragging only x counts, wherever the pointer is; setVolume clamps to 0..1.
    if (volumeDragging) player.setVolume(fractionAlong(px, volumeLeft, volumeSpan));
    return any;
}

void PlayerScreen::handleClick(int px, int py) {
    hitTest(px, py);
    for (Button& b : buttons) {
        if (b.hovered && b.action) {
            b.hovered = false;
            b.action();
        }
    }
    if (inVolumeZone(px, py)) {
        player.setVolume(fractionAlong(px, volumeLeft, volumeSpan));
        volumeDragging = true;
    }
    if (inSeekZone(px, py)) {
        player.seekToFraction(fractionAlong(px, seekLeft, seekSpan));
        player.resume();
        setPlayingIndicator();
    }
}

void PlayerScreen::releasePointer() { volumeDragging = false; }

void PlayerScreen::togglePause() {
    Button& playPause = buttons[playPauseButton];
    playPause.showAlternate = !playPause.showAlternate;
    if (playPause.showAlternate)
        player.resume();
    else
        player.pause();
}
