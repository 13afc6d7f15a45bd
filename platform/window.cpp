#include "platform/window.h"

#include "platform/compositor_frame.h"
#include "platform/xft_dpi.h"

#include <SDL.h>

#ifdef ORVANTA_WEB_PICTURE
#include <emscripten.h>
#endif

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace platform {

namespace {
std::atomic<std::uint64_t> swaps{0};
BeforeSwapHook beforeSwap = nullptr;
void* beforeSwapUser = nullptr;

// Window system units per unit of the window's own coordinates: the desktop scale where SDL
// counts physical pixels, 1 where it counts logical points.
double unitsPerPoint = 1.0;
// Set while the video driver is Wayland's, whose swaps wait for the compositor.
bool swapsWaitForCompositor = false;
bool held = false;
// A swap that waits longer than this was not waiting for the display's next refresh.
constexpr Uint64 stalledSwapMs = 100;

// Frames stop until the window shows: a sign of it in the events, or the compositor's frame
// callback, which comes once it draws the window again. A swap that was slow only because the
// machine or the compositor was busy is answered by the next repaint, so the frames never stop for
// good on a window that stays in sight, even with no input at all.
void holdUntilShown(SDL_Window* window) {
    held = true;
    askForCompositorFrame(window, [] { held = false; });
}

constexpr double smallestScale = 1.0;
constexpr double largestScale = 8.0;
constexpr double referenceDpi = 96.0;

// Problems that change nothing a person sees, for whoever reads standard error.
void report(const char* what) {
    std::fprintf(stderr, "orvanta: %s: %s\n", what, SDL_GetError());
    std::fflush(stderr);
}

// Double-buffered RGB 8/8/8 and nothing else: the frame blends colour only and needs no depth
// or stencil buffer. The window's visual is chosen when it is created, so this goes first.
bool requestColourOnlyFramebuffer() {
    const std::pair<SDL_GLattr, int> attributes[] = {
        {SDL_GL_DOUBLEBUFFER, 1}, {SDL_GL_RED_SIZE, 8},   {SDL_GL_GREEN_SIZE, 8},  {SDL_GL_BLUE_SIZE, 8},
        {SDL_GL_ALPHA_SIZE, 0},   {SDL_GL_DEPTH_SIZE, 0}, {SDL_GL_STENCIL_SIZE, 0},
    };
    for (const auto& [attribute, value] : attributes)
        if (SDL_GL_SetAttribute(attribute, value) != 0) return false;
    return true;
}

// ALLOW_HIGHDPI asks for a drawable of physical pixels where the window system counts logical
// points (Wayland, Windows with DPI scaling); it changes nothing on X11.
#if defined(ORVANTA_WEB_PICTURE)
// On a page the canvas is shown from the start. SDL's canvas takes the pointer and the keys; the
// page's picture (gfx/web/picture.js) draws on a canvas of its own beneath it, and is the
// "OpenGL context" here: made, presented and sized through the page.
constexpr Uint32 windowFlags = SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALLOW_HIGHDPI;
#elif defined(__EMSCRIPTEN__)
// On a page the canvas is shown from the start.
constexpr Uint32 windowFlags = SDL_WINDOW_OPENGL | SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALLOW_HIGHDPI;
#else
constexpr Uint32 windowFlags = SDL_WINDOW_OPENGL | SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI;
#endif

// Hints that must be in place before the video subsystem starts.
void prepareVideoDriver() {
    // Per-monitor aware, with window sizes in points: SDL then creates the window at the
    // monitor's DPI and follows WM_DPICHANGED when it moves to another monitor.
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_SCALING, "1");
    // SDL 2.26 tries X11 first, which in a Wayland session means XWayland and a blurred,
    // compositor-scaled picture. A borderless window needs no decoration library either.
    if (std::getenv("WAYLAND_DISPLAY") && !std::getenv("SDL_VIDEODRIVER"))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "wayland,x11");
    SDL_SetHint(SDL_HINT_VIDEO_WAYLAND_ALLOW_LIBDECOR, "0");
}

// ORVANTA_SCALE when it holds a scale, else 0; a value that is not one is reported once.
double scaleOverride() {
    const char* text = std::getenv("ORVANTA_SCALE");
    if (!text || !*text) return 0.0;
    char* end = nullptr;
    const double scale = std::strtod(text, &end);
    if (*end == '\0' && scale >= smallestScale && scale <= largestScale) return scale;
    std::fprintf(stderr, "orvanta: ORVANTA_SCALE=%s is not a scale from 1 to 8; ignored\n", text);
    std::fflush(stderr);
    return 0.0;
}

// Where SDL counts physical pixels, the scale the desktop asks for.
double physicalPixelScale(const char* driver) {
    if (const double forced = scaleOverride(); forced > 0.0) return forced;
    if (!driver || SDL_strcmp(driver, "x11") != 0) return 1.0;
    const double dpi = xftDotsPerInch();
    if (!(dpi > 0.0)) return 1.0;
    return std::clamp(dpi / referenceDpi, smallestScale, largestScale);
}
}  // namespace

void setBeforeSwapHook(BeforeSwapHook hook, void* user) {
    beforeSwap = hook;
    beforeSwapUser = user;
}

bool initVideo() {
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    // A press that also focuses the window acts on the control under it. SDL would otherwise
    // drop a press handled within 10 ms of the focus event, timed when the events are taken off
    // the queue: a frame loop held up for a moment loses the click that focused the window.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    prepareVideoDriver();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    // Without any display SDL falls back to drivers that show nothing; a window there would play
    // unseen and could never be closed. They serve only when asked for by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool invisible = driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0);
    if (invisible && !SDL_GetHint(SDL_HINT_VIDEODRIVER)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_SetError("No display");
        return false;
    }
    const bool pointsDriver = driver && (SDL_strcmp(driver, "wayland") == 0 || SDL_strcmp(driver, "windows") == 0);
    unitsPerPoint = pointsDriver ? 1.0 : physicalPixelScale(driver);
    swapsWaitForCompositor = driver && SDL_strcmp(driver, "wayland") == 0;
    return true;
}

int windowUnits(int points) { return static_cast<int>(std::lround(points * unitsPerPoint)); }

int windowPoints(int units) { return static_cast<int>(std::floor(units / unitsPerPoint)); }

void quitVideo() {
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void quitPlatform() { SDL_Quit(); }

DisplayBounds usableDisplayBounds() {
    SDL_Rect r{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(0, &r) != 0) SDL_GetDisplayBounds(0, &r);
    return {r.x, r.y, r.w, r.h};
}

WindowHandle createWindow(const char* title, int x, int y, int width, int height) {
    if (!requestColourOnlyFramebuffer()) report("could not ask for a colour-only framebuffer");
    if (SDL_Window* window = SDL_CreateWindow(title, x, y, width, height, windowFlags)) return window;
    // No visual without depth: whatever the display offers still draws the same frame.
    report("no colour-only framebuffer, taking the display's default");
    SDL_GL_ResetAttributes();
    return SDL_CreateWindow(title, x, y, width, height, windowFlags);
}

void destroyWindow(WindowHandle window) {
    dropCompositorFrame();
    if (window) SDL_DestroyWindow(window);
}

#ifdef ORVANTA_WEB_PICTURE
GlContextHandle createGlContext(WindowHandle window) {
    static int picture = 0;
    if (!window || !EM_ASM_INT({ return Module["picture"] && Module["picture"].usable() ? 1 : 0; })) return nullptr;
    return &picture;
}

void deleteGlContext(GlContextHandle) {}

// The canvas's drawing buffer, which the page fits to the pixels it covers.
DrawableSize drawableSize(WindowHandle window) {
    DrawableSize size;
    if (!window) return size;
    size.width = EM_ASM_INT({ return Module["canvas"].width; });
    size.height = EM_ASM_INT({ return Module["canvas"].height; });
    return size;
}
#else
GlContextHandle createGlContext(WindowHandle window) {
    if (!window) return nullptr;
    SDL_GLContext context = SDL_GL_CreateContext(window);
    // A context that cannot be made current is of no use to anyone: nothing is drawn with it.
    if (context && SDL_GL_MakeCurrent(window, context) != 0) {
        SDL_GL_DeleteContext(context);
        return nullptr;
    }
    return context;
}

void deleteGlContext(GlContextHandle context) {
    if (context) SDL_GL_DeleteContext(context);
}

DrawableSize drawableSize(WindowHandle window) {
    DrawableSize size;
    if (window) SDL_GL_GetDrawableSize(window, &size.width, &size.height);
    return size;
}
#endif

void swapBuffers(WindowHandle window) {
    swaps.fetch_add(1, std::memory_order_relaxed);
    if (beforeSwap) beforeSwap(beforeSwapUser);
    if (!window) return;
#ifdef ORVANTA_WEB_PICTURE
    EM_ASM({ Module["picture"].present(); });
#else
    const Uint64 start = SDL_GetTicks64();
    SDL_GL_SwapWindow(window);
    if (swapsWaitForCompositor && SDL_GetTicks64() - start > stalledSwapMs) holdUntilShown(window);
#endif
}

bool presentationHeld() { return held; }

void releasePresentation() { held = false; }

std::uint64_t swapCount() { return swaps.load(std::memory_order_relaxed); }


void showWindow(WindowHandle window) {
    if (!window) return;
    SDL_ShowWindow(window);
    SDL_RaiseWindow(window);
}

void minimizeWindow(WindowHandle window) {
    if (!window) return;
    SDL_MinimizeWindow(window);
    // A Wayland window hides without a word and cannot be restored by the program.
    if (swapsWaitForCompositor) holdUntilShown(window);
}

void raiseWindow(WindowHandle window) {
    if (!window) return;
    held = false;
    SDL_RestoreWindow(window);
    SDL_RaiseWindow(window);
}

const char* lastError() { return SDL_GetError(); }

}  // namespace platform
