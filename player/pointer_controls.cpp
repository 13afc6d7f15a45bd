#include "player/layout.h"
#include "player/player_screen.h"

namespace {

// Border pixels belong to no button.
bool strictlyInside(const Button& b, int px, int py) {
    return b.x < px && px < b.x + b.width && b.y < py && py < b.y + b.height;
}

}  // namespace

bool PlayerScreen::hitTest(int px, int py) {
    bool any = false;
    for (Button& b : buttons) {
        b.hovered = strictlyInside(b, px, py);
        if (b.hovered) any = true;
    }
    if (layout::inZone(layout::volume, px, py)) any = true;
    if (layout::inZone(layout::seek, px, py)) any = true;
    // While dragging only x counts, wherever the pointer is; setVolume clamps to 0..1.
    if (volumeDragging) player.setVolume(layout::fractionAlong(layout::volume, px));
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
    if (layout::inZone(layout::volume, px, py)) {
        player.setVolume(layout::fractionAlong(layout::volume, px));
        volumeDragging = true;
    }
    if (layout::inZone(layout::seek, px, py)) {
        player.seekToFraction(layout::fractionAlong(layout::seek, px));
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
