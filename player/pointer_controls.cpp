/*
 * Turns pointer positions into hover flags, button actions and slider fractions. A press runs the
 * hit test first and acts on the flags it sets; a press in the volume zone also starts a drag,
 * which later hit tests carry on.
 */
#include "player/pointer_controls.h"

#include "player/layout.h"

namespace {

// Border pixels belong to no button.
bool strictlyInside(const Button& b, int px, int py) {
    // With x 10 and width 30, columns 11 to 39 count.
    return b.x < px && px < b.x + b.width && b.y < py && py < b.y + b.height;
}

}  // namespace

void PointerControls::setButton(ButtonIndex index, std::size_t image, std::size_t alternate, const ButtonAction& action,
                                int x) {
    buttonList[index].setup(image, alternate, action, x);
}

void PointerControls::setSliders(const SliderAction& volume, const SliderAction& seek) {
    volumeAction = volume;
    seekAction = seek;
}

bool PointerControls::hitTest(int px, int py) {
    bool any = false;
    for (Button& b : buttonList) {
        b.hovered = strictlyInside(b, px, py);
        if (b.hovered) any = true;
    }
    if (layout::inZone(layout::volume, px, py)) any = true;
    if (layout::inZone(layout::seek, px, py)) any = true;
    // While dragging only x counts, wherever the pointer is; the volume clamps itself to 0..1.
    if (volumeHeld && volumeAction) volumeAction(layout::fractionAlong(layout::volume, px));
    return any;
}

void PointerControls::press(int px, int py) {
    hitTest(px, py);
    for (Button& b : buttonList) {
        if (b.hovered && b.action) {
            // Cleared before the action runs, so the button shows unhovered until the next hit
            // test.
            b.hovered = false;
            b.action();
        }
    }
    if (layout::inZone(layout::volume, px, py)) {
        if (volumeAction) volumeAction(layout::fractionAlong(layout::volume, px));
        volumeHeld = true;
    }
    // Seeking happens once per press, with no drag: px 200 gives (200 - 10) / 380 = 0.5.
    if (layout::inZone(layout::seek, px, py) && seekAction) seekAction(layout::fractionAlong(layout::seek, px));
}
