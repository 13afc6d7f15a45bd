#include "player/player_screen.h"

void Button::setup(unsigned imageId, const ButtonAction& newAction, int newX) {
    loadImageTexture(imageId, texture);
    action = newAction;
    x = newX;
    y = 10;
    width = 30;
    height = 30;
}
