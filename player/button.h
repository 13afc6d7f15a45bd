#pragma once
// A 30 × 30 image control of the player's window.
#include <cstddef>
#include <functional>

// What a click on a button does; may be empty.
using ButtonAction = std::function<void()>;

// A button with a normal and an alternate image (indices of the renderer's images,
// layout::ImageIndex).
struct Button {
    // Not hovered, no alternate, no action.
    Button() = default;
    // Shows `imageImage` (and `alternate` when showAlternate is set), stores a copy of `action`,
    // and places the button at (x, 10), 30 × 30.
    void setup(std::size_t imageIndex, std::size_t alternate, const ButtonAction& newAction, int newX);

    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    std::size_t image = 0;
    std::size_t alternateImage = 0;
    // The pointer was strictly inside at the last hit test.
    bool hovered = false;
    // Show alternateImage instead of image; on the play/pause button, "playing".
    bool showAlternate = false;
    ButtonAction action;
};

// The buttons of the window, left to right as they are drawn last to first.
enum ButtonIndex { closeButton = 0, minimizeButton = 1, playPauseButton = 2, previousButton = 3, nextButton = 4 };
constexpr std::size_t buttonCount = 5;
