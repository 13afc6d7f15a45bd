#include "player/player_screen.h"

// Alone in its file, so that tests built on a recording engine never link the real one.
PlayerScreen::PlayerScreen(GlWindow* window) : glWindow(window) { construct(); }
