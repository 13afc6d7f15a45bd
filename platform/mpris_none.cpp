#include "platform/mpris.h"

namespace platform {

// Systems without a session bus have no MPRIS to speak; the player runs without media controls.
std::unique_ptr<MediaControls> connectMediaControls(const MediaIdentity&, MediaPlayer&) { return nullptr; }

}  // namespace platform
