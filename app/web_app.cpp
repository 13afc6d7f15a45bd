// The program on a web page. The page cannot block, so the browser runs the frames: one pass of
// the frame loop (the messages gathered since the last, then one frame) each time it is about
// to paint, and none while the page is hidden, so a page shown again carries on at the clock
// without a burst of frames to catch up. Nothing is torn down: the page lives until it is left.
//
// A page makes sound only after a gesture of its listener: until the first click or key the
// picture shows under a play cue, and that gesture starts the music (and does nothing else).
// There is no window to close or minimise: × and Escape stop the music, back at the start of
// the track, and show the cue again; – pauses.
#include "app/app.h"

#include "app/media_controls.h"
#include "audio/web/page_sound.h"
#include "platform/memory.h"
#include "platform/message_box.h"
#include "platform/page.h"
#include "player/layout.h"
#include "player/player_screen.h"

#include <emscripten.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>

namespace {

std::unique_ptr<GlWindow> glWindow;
std::unique_ptr<PlayerScreen> screen;
bool cueShown = true;

// The player as the page's own controls see it: under the cue nothing is heard, so it is not
// playing, whatever the screen runs silently behind it; their play/pause then offers to play.
class PagePlayer final : public platform::MediaPlayer {
public:
    explicit PagePlayer(PlayerScreen* shown) : player(shown) {}
    platform::MediaStatus status() override {
        platform::MediaStatus now = player.status();
        now.playing = now.playing && !cueShown;
        return now;
    }
    void play() override { player.play(); }
    void pause() override { player.pause(); }
    void playPause() override { player.playPause(); }
    void next() override { player.next(); }
    void previous() override { player.previous(); }
    void seek(std::int64_t positionUs) override { player.seek(positionUs); }
    void setVolume(double volume) override { player.setVolume(volume); }
    void quit() override { player.quit(); }
    void raise() override { player.raise(); }

private:
    ScreenMediaPlayer player;
};

// The page's own labelled controls, for the keyboard and screen readers, and the player they drive.
std::unique_ptr<PagePlayer> pagePlayer;
std::unique_ptr<platform::MediaControls> pageControls;

bool isGesture(const platform::Message& message) {
    return message.kind == platform::MessageKind::buttonDown || message.kind == platform::MessageKind::keyDown;
}

void startFromCue() {
    cueShown = false;
    platform::showPlayCue(false);
    allowSound();
    ScreenMediaPlayer(appScreen).play();
}

void stopToCue() {
    ScreenMediaPlayer player(appScreen);
    player.pause();
    player.seek(0);
    cueShown = true;
    platform::showPlayCue(true);
}

// A finger put on the seek bar and moved along it (SDL hands the page's touches over as the
// pointer's) takes the music with it, as the volume's knob follows a drag: on the page a press on
// the seek bar holds it until the release, and each move along x while held is a press there.
// The press itself, and every other control, stay as on the desktop.
bool seekHeld = false;
int seekHeldX = 0;

void followSeekDrag(const platform::Message& message, platform::Point cursor) {
    using platform::MessageKind;
    switch (message.kind) {
    case MessageKind::buttonDown:
        seekHeld = layout::inZone(layout::seek, cursor.x, cursor.y);
        seekHeldX = cursor.x;
        break;
    case MessageKind::buttonUp:
        seekHeld = false;
        break;
    case MessageKind::hitTest:
        if (seekHeld && cursor.x != seekHeldX) {
            seekHeldX = cursor.x;
            const int first = layout::seek.bar.x + 1;
            const int last = layout::seek.bar.x + layout::seek.bar.width - 1;
            windowProc({MessageKind::buttonDown}, {std::clamp(cursor.x, first, last), layout::seek.zoneTop});
        }
        break;
    default:
        break;
    }
}

// The page starts in steps, a frame apart, each a short task of the main thread (while one runs,
// the page answers nothing): the window, then the screen with its music and pictures, then the
// controls, then the frames.
void startScreen() {
    // The pictures loaded are the set the canvas's pixels take, so the canvas is fitted first.
    platform::fitCanvasToPage();
    screen = std::make_unique<PlayerScreen>(glWindow.get());
    appScreen = screen.get();
    using namespace layout;
    screen->pointerControls().setButton(closeButton, closeImage, closeImage, [] { stopToCue(); }, closeX);
    screen->pointerControls().setButton(minimizeButton, minimiseImage, minimiseImage,
                                        [] { ScreenMediaPlayer(appScreen).pause(); }, minimiseX);
}

void startControls() {
    startMediaControls();
    pagePlayer = std::make_unique<PagePlayer>(appScreen);
    pageControls = platform::connectPageControls(*pagePlayer);
}

using StartStep = void (*)();
constexpr StartStep startSteps[] = {startScreen, startControls};
std::size_t stepsTaken = 0;

void runPageFrame() {
    if (stepsTaken < std::size(startSteps)) {
        startSteps[stepsTaken++]();
        return;
    }
    platform::Message message;
    while (platform::pollMessage(message)) {
        // The page ends when the listener leaves it, never from inside.
        if (message.kind == platform::MessageKind::quit) continue;
        if (cueShown && isGesture(message)) {
            startFromCue();
            continue;
        }
        const platform::Point cursor = platform::cursorPosition(appWindow);
        followSeekDrag(message, cursor);
        windowProc(message, cursor);
        if (!appRunning) {
            appRunning = true;
            stopToCue();
        }
    }
    // A press of one of the page's controls is a gesture too, and does what it says besides.
    if (cueShown && platform::pageControlsAsked()) startFromCue();
    pageControls->poll();
    // The page sizes the canvas to fit its viewport; the drawing buffer follows at the device's pixels.
    const platform::CanvasPixels pixels = platform::fitCanvasToPage();
    appScreen->setViewport(pixels.width, pixels.height);
    appScreen->runFrame();
    pollMediaControls();
    static bool firstFrame = true;
    if (firstFrame) platform::showCanvas();
    firstFrame = false;
}

void sayNoWebGl() {
    platform::showPlayCue(false);
    platform::showMessageBox("This page draws with WebGL, which this browser has turned off or cannot give.", "No WebGL");
}

}  // namespace

// The page's picture found, after the program had started, that it cannot draw after all (its
// Worker had no WebGL, and the page has none either): the page stops, and says so.
extern "C" EMSCRIPTEN_KEEPALIVE void pictureLost() {
    emscripten_cancel_main_loop();
    if (appScreen) ScreenMediaPlayer(appScreen).pause();
    sayNoWebGl();
}

void runFrameLoop() { emscripten_set_main_loop(runPageFrame, 0, 0); }

int runApp() {
    platform::configureAllocator();
    if (!platform::initVideo() || !createMainWindow(0, 0)) {
        platform::showMessageBox("Could not create window", "Error");
        return 0;
    }
    glWindow = std::make_unique<GlWindow>();
    glWindow->window = appWindow;
    glWindow->deviceContext = appWindow;
    createGlContext(*glWindow);
    if (!glWindow->renderingContext) {
        sayNoWebGl();
        return 0;
    }
    appRunning = true;
    runFrameLoop();
    return 0;
}
