/*
 * Fills in a button's images, action and place; hovered and showAlternate keep the values they
 * had.
 */
#include "player/layout.h"
#include "player/button.h"

void Button::setup(std::size_t imageIndex, std::size_t alternate, const ButtonAction& newAction, int newX) {
    image = imageIndex;
    alternateImage = alternate;
    action = newAction;
    x = newX;
    y = layout::buttonY;
    width = layout::buttonSize;
    height = layout::buttonSize;
}
