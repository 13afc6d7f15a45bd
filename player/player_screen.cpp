#include "player/player_screen.h"

#include "gfx/resources.h"
#include "player/layout.h"
#include "platform/message_box.h"
#include "platform/window.h"

#include <cstdlib>
#include <utility>

namespace {

constexpr unsigned firstModuleId = 102;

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

    // Textures need a current context; without one the screen plays and draws nothing.
    // The image set fits the drawable the window has now; the renderer changes it if that changes.
    if (glWindow && glWindow->renderingContext) {
        const platform::DrawableSize drawable = platform::drawableSize(glWindow->deviceContext);
        renderer.emplace(layout::imageIds, layout::doubleSizeImageIds, drawable.width);
    }

    // The close button ends the process at once, without the teardown; only the sound is let go
    // first, so that it fades out instead of being cut off mid-waveform.
    using namespace layout;
    buttons[closeButton].setup(closeImage, closeImage, [this] {
        player.shutdown();
        std::exit(0);
    }, closeX);
    buttons[minimizeButton].setup(minimiseImage, minimiseImage,
                                  [this] { platform::minimizeWindow(glWindow ? glWindow->window : nullptr); }, minimiseX);
    buttons[playPauseButton].setup(playImage, pauseImage, [this] { togglePause(); }, playPauseX);
    buttons[previousButton].setup(previousImage, previousImage, [this] { previousTrack(); }, previousX);
    buttons[nextButton].setup(nextImage, nextImage, [this] { nextTrack(); }, nextX);

    selectTrack(0);
}

void PlayerScreen::runFrame() {
    runUnseenFrame();
    renderFrame();
}

void PlayerScreen::runUnseenFrame() {
    player.superviseOutput();
    advanceIfStopped();
}

FrameView PlayerScreen::frameView() {
    FrameView view;
    view.viewportWidth = viewportWidth;
    view.viewportHeight = viewportHeight;
    view.leftHalfImage = layout::leftHalfImage;
    view.rightHalfImage = layout::rightHalfImage;
    view.logoImage = layout::logoImage;
    view.titleImage = layout::firstTitleImage + static_cast<std::size_t>(wrapTrackIndex(currentTrack));
    view.halves = layout::halves;
    view.logo = layout::logo;
    view.title = layout::title;
    view.leftLevel = player.levels().left;
    view.rightLevel = player.levels().right;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const Button& b = buttons[i];
        view.buttons[i] = {b.showAlternate ? b.alternateImage : b.image, {b.x, b.y, b.width, b.height}, b.hovered};
    }
    view.volumeTrack = layout::volume.bar;
    view.knob = layout::knob(player.volume());
    view.seekTrack = layout::seek.bar;
    const std::uint64_t length = player.lengthBytes();
    view.fill = layout::fill(length, player.positionBytes());
    return view;
}

void PlayerScreen::renderFrame() {
    const FrameView view = frameView();
    if (view == shownFrame) return;
    if (renderer) renderer->draw(view);
    platform::swapBuffers(glWindow ? glWindow->deviceContext : nullptr);
    shownFrame = view;
}

void PlayerScreen::showAgain() { shownFrame.reset(); }
