#include "platform/compositor_frame.h"

// Without the Wayland client library there is no compositor to ask.
namespace platform {

bool askForCompositorFrame(SDL_Window*, void (*)()) { return false; }

void dropCompositorFrame() {}

}  // namespace platform
