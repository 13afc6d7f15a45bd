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
#include "audio/audio_output.h"
#include "platform/memory.h"
#include "platform/message_box.h"
#include "platform/page.h"
#include "player/layout.h"
#include "player/player_screen.h"

#include <emscripten.h>

#include <memory>

namespace {

std::unique_ptr<GlWindow> glWindow;
std::unique_ptr<PlayerScreen> screen;
// The page's own labelled controls, for the keyboard and screen readers, and the player they drive.
std::unique_ptr<ScreenMediaPlayer> pagePlayer;
std::unique_ptr<platform::MediaControls> pageControls;
bool cueShown = true;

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

void runPageFrame() {
    platform::Message message;
    while (platform::pollMessage(message)) {
        // The page ends when the listener leaves it, never from inside.
        if (message.kind == platform::MessageKind::quit) continue;
        if (cueShown && isGesture(message)) {
            startFromCue();
            continue;
        }
        windowProc(message, platform::cursorPosition(appWindow));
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
    // For whoever measures the page: how long after navigation its first frame was drawn.
    static bool firstFrame = true;
    if (firstFrame) {
        EM_ASM(performance.mark("first-frame"));
        platform::showCanvas();
    }
    firstFrame = false;
}

}  // namespace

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
        platform::showPlayCue(false);
        platform::showMessageBox("This page draws with WebGL, which this browser has turned off or cannot give.",
                                 "No WebGL");
        return 0;
    }
    appRunning = true;
    screen = std::make_unique<PlayerScreen>(glWindow.get());
    appScreen = screen.get();
    using namespace layout;
    screen->pointerControls().setButton(closeButton, closeImage, closeImage, [] { stopToCue(); }, closeX);
    screen->pointerControls().setButton(minimizeButton, minimiseImage, minimiseImage,
                                        [] { ScreenMediaPlayer(appScreen).pause(); }, minimiseX);
    startMediaControls();
    pagePlayer = std::make_unique<ScreenMediaPlayer>(appScreen);
    pageControls = platform::connectPageControls(*pagePlayer);
    runFrameLoop();
    return 0;
}
