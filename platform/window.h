#pragma once
// Windows and OpenGL contexts over SDL2. Callers never see SDL: handles are opaque pointers.
#include <cstdint>

struct SDL_Window;

namespace platform {

using WindowHandle = SDL_Window*;
using GlContextHandle = void*;

// Starts SDL's video subsystem (idempotent). False when there is no display to talk to; the
// offscreen and dummy drivers count as a display only when SDL_VIDEODRIVER names them.
//
// In a Wayland session it prefers the native Wayland driver (sharp at the compositor's scale)
// and falls back to X11; on Windows the process is per-monitor DPI aware and SDL counts window
// sizes and positions in logical points there, as it does on Wayland. On X11 (and SDL's
// offscreen driver) windows are counted in physical pixels: the scale comes from ORVANTA_SCALE
// (1 to 8, fractions allowed) or else from the X resource Xft.dpi (96 dpi is 1), never below 1.
bool initVideo();
// Stops what initVideo started.
void quitVideo();
// Releases whatever SDL still holds for the process (its D-Bus connection, its timers); the
// program's last platform call.
void quitPlatform();

// The usable bounds of the primary display: what a full-screen window may cover.
struct DisplayBounds {
    int x, y, width, height;
};
DisplayBounds usableDisplayBounds();

// Window system units a length of `points` of the window's own 400-unit coordinates takes:
// round(points × scale) where windows are counted in physical pixels, `points` where the window
// system scales them itself. Valid once initVideo has succeeded.
int windowUnits(int points);
// The other way: which of the window's own units a window system coordinate falls in (rounded
// down, so every physical pixel belongs to exactly one unit).
int windowPoints(int units);

// A hidden, borderless window with an OpenGL surface, `width` × `height` window system units at
// (x, y) on the screen (see windowUnits); nullptr on failure. Its framebuffer is asked to be double-buffered
// RGB 8/8/8 without alpha, depth or stencil; when the display has none such, the window takes
// the display's default, and standard error says so.
WindowHandle createWindow(const char* title, int x, int y, int width, int height);
void destroyWindow(WindowHandle window);

// An OpenGL context on the window's framebuffer, made current on the calling thread; nullptr
// when it cannot be created or made current.
GlContextHandle createGlContext(WindowHandle window);
void deleteGlContext(GlContextHandle context);

// The window's drawable in physical pixels, what frames are drawn into; 0 × 0 without a window.
struct DrawableSize {
    int width = 0;
    int height = 0;
};
DrawableSize drawableSize(WindowHandle window);

// Presents the back buffer. Counts the calls, so that tests can check one swap a frame.
void swapBuffers(WindowHandle window);
// True while frames should not be drawn because the window system holds them back: on Wayland
// the compositor withholds the frames of a window nobody sees (minimised, on another workspace)
// without telling the program, SDL waits for each swap there, and a swap may then block for
// good. Set by a swap that waited far longer than a frame and by minimizeWindow; cleared by any
// sign that the window shows (shown, restored, exposed, resized, focused, pointer or key input
// in it) as pollMessage takes it, and by the compositor's frame callback, which comes when it
// draws the window again (a swap slowed only by a busy machine or compositor). Always false
// elsewhere.
bool presentationHeld();
// A sign that the window shows: frames go through again.
void releasePresentation();
std::uint64_t swapCount();
// Tests read the finished back buffer here, just before it is presented; nullptr removes it.
using BeforeSwapHook = void (*)(void* user);
void setBeforeSwapHook(BeforeSwapHook hook, void* user);

void showWindow(WindowHandle window);
void minimizeWindow(WindowHandle window);
// Restores a minimised window and asks the window manager to bring it to the front with the
// keyboard focus.
void raiseWindow(WindowHandle window);

// The last error SDL reported, for messages a person reads.
const char* lastError();

}  // namespace platform
