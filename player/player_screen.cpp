#include "player/player_screen.h"

#include "core/output_format.h"
#include "player/fatal_error.h"
#include "player/layout.h"
#include "platform/message_box.h"
#include "platform/window.h"

#include <cstdlib>
#include <utility>

namespace {

constexpr float volumeNotch = 0.1f;
// How long before the end of a track the next one is loaded to follow it: time enough for a
// busy machine, and seldom wasted on a track that is skipped.
constexpr std::uint64_t queueAheadBytes = 5 * output::rate * output::frameBytes;
constexpr const char* playerFailed = "Player failed";

}  // namespace

PlayerScreen::PlayerScreen(GlWindow* window, std::unique_ptr<ModuleEngine> engine)
    : glWindow(window), player(std::move(engine)) {
    construct();
}

// The members are already built in declaration order: every texture name exists, the module
// buffers are empty and the track player holds no module. What remains runs in this order.
void PlayerScreen::construct() {
    if (!player.initOutput()) platform::showMessageBox("Could not to initialize BASS", playerFailed);

    // Every module is copied before any image is touched, so a missing one is the first failure.
    if (!playlist.load()) fatalError("Something gone wrong");

    // Textures need a current context; without one the screen plays and draws nothing.
    // The image set fits the drawable the window has now; the renderer changes it if that changes.
    if (glWindow && glWindow->renderingContext) {
        const platform::DrawableSize drawable = platform::drawableSize(glWindow->deviceContext);
        renderer.emplace(layout::imageIds, layout::doubleSizeImageIds, drawable.width);
        if (!renderer->loaded()) fatalError("Failed to load image");
    }

    // The close button ends the process at once, without the teardown; only the sound is let go
    // first, so that it fades out instead of being cut off mid-waveform.
    using namespace layout;
    controls.setButton(closeButton, closeImage, closeImage, [this] {
        player.shutdown();
        std::exit(0);
    }, closeX);
    controls.setButton(minimizeButton, minimiseImage, minimiseImage,
                       [this] { platform::minimizeWindow(glWindow ? glWindow->window : nullptr); }, minimiseX);
    controls.setButton(playPauseButton, playImage, pauseImage, [this] { togglePause(); }, playPauseX);
    controls.setButton(previousButton, previousImage, previousImage, [this] { previousTrack(); }, previousX);
    controls.setButton(nextButton, nextImage, nextImage, [this] { nextTrack(); }, nextX);
    // The seek bar plays on from where it lands.
    controls.setSliders([this](float fraction) { player.setVolume(fraction); },
                        [this](float fraction) {
                            player.seekToFraction(fraction);
                            player.resume();
                            controls.showPlaying(true);
                        });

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

void PlayerScreen::setViewport(int width, int height) {
    viewportSize = {width, height};
}

void PlayerScreen::selectTrack(int index) {
    if (playlist.select(index)) play(index);
}

void PlayerScreen::nextTrack() { selectTrack(playlist.next()); }

void PlayerScreen::previousTrack() { selectTrack(playlist.previous()); }

// The next track is loaded a few seconds before the current one ends and follows its last sample
// without a gap; only when that could not be done does the end of a track start the next one.
void PlayerScreen::advanceIfStopped() {
    if (player.moveToQueued()) {
        playlist.select(playlist.next());
        return;
    }
    if (player.isStopped()) {
        nextTrack();
        return;
    }
    const std::uint64_t length = player.lengthBytes();
    const std::uint64_t position = player.positionBytes();
    // A paused track waits for its listener, and a module whose length is not known (or nil) gives
    // no time to load ahead by.
    if (playing() && !player.queued() && length != output::unknown && length > 0 && position <= length &&
        length - position <= queueAheadBytes)
        player.queueTrack(playlist.module(playlist.next()));
}

void PlayerScreen::play(int index) {
    switch (player.playTrack(playlist.module(index))) {
    case PlayResult::NotStopped:
        platform::showMessageBox("Could not stop BASS", playerFailed);
        break;
    case PlayResult::NotLoaded:
        platform::showMessageBox("Could not load track to BASS", playerFailed);
        break;
    case PlayResult::Playing:
        break;
    }
    controls.showPlaying(true);
}

bool PlayerScreen::hitTest(int px, int py) { return controls.hitTest(px, py); }

void PlayerScreen::handleClick(int px, int py) { controls.press(px, py); }

void PlayerScreen::releasePointer() { controls.release(); }

void PlayerScreen::togglePause() {
    controls.showPlaying(!controls.showsPlaying());
    if (controls.showsPlaying())
        player.resume();
    else
        player.pause();
}

void PlayerScreen::setVolume(float value) { player.setVolume(value); }

void PlayerScreen::stepVolume(int notches) { player.setVolume(player.volume() + static_cast<float>(notches) * volumeNotch); }

void PlayerScreen::seekToTime(std::int64_t positionUs) {
    const std::int64_t lengthUs = output::microseconds(player.lengthBytes());
    if (lengthUs > 0) player.seekToFraction(static_cast<float>(static_cast<double>(positionUs) / static_cast<double>(lengthUs)));
}

TrackStatus PlayerScreen::trackStatus() {
    TrackStatus status;
    status.index = playlist.current();
    status.title = playlist.currentTitle();
    status.playing = playing();
    status.lengthBytes = player.lengthBytes();
    status.positionBytes = player.positionBytes();
    return status;
}

FrameView PlayerScreen::frameView() {
    FrameView view;
    view.viewportWidth = viewportSize.width;
    view.viewportHeight = viewportSize.height;
    view.leftHalfImage = layout::leftHalfImage;
    view.rightHalfImage = layout::rightHalfImage;
    view.logoImage = layout::logoImage;
    view.titleImage = layout::firstTitleImage + static_cast<std::size_t>(wrapTrackIndex(playlist.current()));
    view.halves = layout::halves;
    view.logo = layout::logo;
    view.title = layout::title;
    view.leftLevel = player.levels().left;
    view.rightLevel = player.levels().right;
    const auto& buttons = controls.buttons();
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
    if (renderer) {
        renderer->fitViewport(view.viewportWidth, view.viewportHeight);
        renderer->draw(view);
    }
    platform::swapBuffers(glWindow ? glWindow->deviceContext : nullptr);
    shownFrame = view;
}

void PlayerScreen::showAgain() { shownFrame.reset(); }
