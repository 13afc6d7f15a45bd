#pragma once
// What the pointer does in the player's window: the five buttons, the volume slider (which keeps
// following the pointer while it is held) and the seek bar. The screen hands over what each of
// them does.
#include "player/button.h"

#include <array>
#include <functional>

// What a slider does with the fraction of its bar at the pointer ((x − left) / width, not clamped).
using SliderAction = std::function<void(float fraction)>;

class PointerControls {
public:
    // Places button `index` at (x, 10) with its images and action.
    void setButton(ButtonIndex index, std::size_t image, std::size_t alternate, const ButtonAction& action, int x);
    void setSliders(const SliderAction& volume, const SliderAction& seek);

    // Marks the button strictly under (px, py) hovered and every other not; true over a button or
    // a slider's zone. While the volume is held, the volume follows px wherever the pointer is.
    bool hitTest(int px, int py);
    // A press: the hovered button's action, then the volume (which is held from now on), then
    // the seek bar, each where (px, py) falls in it.
    void press(int px, int py);
    // The button is released: the volume is no longer held.
    void release() { volumeHeld = false; }

    bool volumeDragging() const { return volumeHeld; }
    // The play/pause button's alternate image, which says "playing".
    bool showsPlaying() const { return buttonList[playPauseButton].showAlternate; }
    void showPlaying(bool playing) { buttonList[playPauseButton].showAlternate = playing; }

    const std::array<Button, buttonCount>& buttons() const { return buttonList; }

private:
    std::array<Button, buttonCount> buttonList;
    SliderAction volumeAction;
    SliderAction seekAction;
    bool volumeHeld = false;
};
