#include "platform/window.h"

#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <utility>

namespace platform {

namespace {
std::atomic<std::uint64_t> swaps{0};
BeforeSwapHook beforeSwap = nullptr;
void* beforeSwapUser = nullptr;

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

#ifdef __EMSCRIPTEN__
// On a page the canvas has as many pixels as the screen shows in its 400 × 400 CSS pixels.
constexpr Uint32 windowFlags = SDL_WINDOW_OPENGL | SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALLOW_HIGHDPI;
#else
constexpr Uint32 windowFlags = SDL_WINDOW_OPENGL | SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN;
#endif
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
    return true;
}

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
    if (window) SDL_DestroyWindow(window);
}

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

void swapBuffers(WindowHandle window) {
    swaps.fetch_add(1, std::memory_order_relaxed);
    if (beforeSwap) beforeSwap(beforeSwapUser);
    if (window) SDL_GL_SwapWindow(window);
}

std::uint64_t swapCount() { return swaps.load(std::memory_order_relaxed); }

Size drawableSize(WindowHandle window) {
    Size size;
    if (window) SDL_GL_GetDrawableSize(window, &size.width, &size.height);
    return size;
}

void showWindow(WindowHandle window) {
    if (!window) return;
    SDL_ShowWindow(window);
    SDL_RaiseWindow(window);
}

void minimizeWindow(WindowHandle window) {
    if (window) SDL_MinimizeWindow(window);
}

void raiseWindow(WindowHandle window) {
    if (!window) return;
    SDL_RestoreWindow(window);
    SDL_RaiseWindow(window);
}

const char* lastError() { return SDL_GetError(); }

}  // namespace platform
