#include "player/player_screen.h"

#include "gfx/resources.h"
#include "platform/message_box.h"
#include "platform/window.h"

#include <cstdlib>
#include <utility>

namespace {

constexpr unsigned firstModuleId = 102;
constexpr unsigned firstTitleId = 120;

}  // namespace

PlayerScreen::PlayerScreen(GlWindow* window, std::unique_ptr<ModuleEngine> engine)
    : glWindow(window), player(std::move(engine)) {
    construct();
}

// The members are already built in declaration order: every texture name exists, the module
// buffers are empty and the track player holds no module. What remains runs in this order.
void PlayerScreen::construct() {
    if (!player.initOutput()) platform::showMessageBox("Could not to initialize BASS", "Player failed");

    // Every module is copied before any image is touched, so a missing one is the first failure.
    for (int i = 0; i < trackCount; ++i)
        if (!loadResource(firstModuleId + static_cast<unsigned>(i), "IT", tracks[i])) fatalError("Something gone wrong");

    // The close button ends the process at once, without the teardown; only the sound is let go
    // first, so that it fades out instead of being cut off mid-waveform.
    buttons[closeButton].setup(111, [this] {
        player.shutdown();
        std::exit(0);
    }, 360);
    buttons[minimizeButton].setup(2, [this] { platform::minimizeWindow(glWindow ? glWindow->window : nullptr); }, 330);
    buttons[playPauseButton].setup(129, [this] { togglePause(); }, 10);
    loadImageTexture(128, buttons[playPauseButton].alternateTexture);
    buttons[previousButton].setup(131, [this] { previousTrack(); }, 50);
    buttons[nextButton].setup(130, [this] { nextTrack(); }, 90);

    loadImageTexture(132, leftHalfTexture);
    loadImageTexture(133, rightHalfTexture);
    loadImageTexture(134, logoTexture);
    for (int i = 0; i < trackCount; ++i) loadImageTexture(firstTitleId + static_cast<unsigned>(i), titleTextures[i]);

    selectTrack(0);
}

void PlayerScreen::runFrame() {
    player.superviseOutput();
    advanceIfStopped();
    renderFrame();
}
