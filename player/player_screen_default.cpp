#include "player/player_screen.h"

// Alone in its file, so that tests built on a recording engine never link the real one.
PlayerScreen::PlayerScreen(GlWindow* window, ImageLoading images) : glWindow(window) { construct(images); }
