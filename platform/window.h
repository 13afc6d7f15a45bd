#pragma once
// Windows and OpenGL contexts over SDL2. Callers never see SDL: handles are opaque pointers.
#include <cstdint>

struct SDL_Window;

namespace platform {

using WindowHandle = SDL_Window*;
using GlContextHandle = void*;

// Starts SDL's video subsystem (idempotent). False when there is no display to talk to; the
// offscreen and dummy drivers count as a display only when SDL_VIDEODRIVER names them.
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

// A hidden, borderless window with an OpenGL surface, `width` × `height` client pixels at
// (x, y) on the screen; nullptr on failure. Its framebuffer is asked to be double-buffered
// RGB 8/8/8 without alpha, depth or stencil; when the display has none such, the window takes
// the display's default, and standard error says so.
WindowHandle createWindow(const char* title, int x, int y, int width, int height);
void destroyWindow(WindowHandle window);

// An OpenGL context on the window's framebuffer, made current on the calling thread; nullptr
// when it cannot be created or made current.
GlContextHandle createGlContext(WindowHandle window);
void deleteGlContext(GlContextHandle context);

// Presents the back buffer. Counts the calls, so that tests can check one swap a frame.
void swapBuffers(WindowHandle window);
std::uint64_t swapCount();
// Tests read the finished back buffer here, just before it is presented; nullptr removes it.
using BeforeSwapHook = void (*)(void* user);
void setBeforeSwapHook(BeforeSwapHook hook, void* user);

// The window's OpenGL framebuffer in pixels, which may be more than its size in window
// coordinates on a dense screen; 0 × 0 without a window.
struct Size {
    int width = 0;
    int height = 0;
};
Size drawableSize(WindowHandle window);

void showWindow(WindowHandle window);
void minimizeWindow(WindowHandle window);
// Restores a minimised window and asks the window manager to bring it to the front with the
// keyboard focus.
void raiseWindow(WindowHandle window);

// The last error SDL reported, for messages a person reads.
const char* lastError();

}  // namespace platform
