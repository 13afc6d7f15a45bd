/*
 * Keeps at most one Wayland frame callback open and runs the caller's function when it fires. A
 * non-null `open` means a request is pending; both the callback's arrival and a drop clear it.
 */
#include "platform/compositor_frame.h"

#include <SDL_syswm.h>
#include <wayland-client.h>

#include <cstdint>

namespace platform {

namespace {

wl_callback* open = nullptr;
void (*onShown)() = nullptr;

void frameDone(void*, wl_callback* callback, std::uint32_t) {
    wl_callback_destroy(callback);
    // Cleared before the call below, so that `onShown` can ask for another frame itself.
    open = nullptr;
    if (onShown) onShown();
}

const wl_callback_listener listener{frameDone};

}  // namespace

bool askForCompositorFrame(SDL_Window* window, void (*shown)()) {
    if (open) return true;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND) return false;
    wl_surface* surface = info.info.wl.surface;
    if (!surface) return false;
    open = wl_surface_frame(surface);
    if (!open) return false;
    onShown = shown;
    wl_callback_add_listener(open, &listener, nullptr);
    // The request takes effect with a commit; nothing else of the surface changes with it.
    wl_surface_commit(surface);
    // Requests wait in a client-side buffer; flushing sends them now.
    wl_display_flush(info.info.wl.display);
    return true;
}

void dropCompositorFrame() {
    if (open) wl_callback_destroy(open);
    open = nullptr;
    onShown = nullptr;
}

}  // namespace platform
