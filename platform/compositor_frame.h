#pragma once
// A compositor that withholds a window's frames (Wayland) says when it wants one again through a
// frame callback on the window's surface. Used by platform/window.cpp alone.
#include <SDL.h>

namespace platform {

// Asks for the callback on `window`'s surface; `shown` runs once when it comes, from the event
// pumping of pollMessage. Only one request is open at a time: asking again while one is open
// does nothing. False where the window is no Wayland one (or the request cannot be made).
bool askForCompositorFrame(SDL_Window* window, void (*shown)());
// Drops an open request; `shown` will not run. Before the window goes.
void dropCompositorFrame();

}  // namespace platform
