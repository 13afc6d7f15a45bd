#include "app/app.h"

#include "app/media_controls.h"
#include "app/window_icon.h"
#include "platform/bus_probe.h"
#include "platform/memory.h"
#include "platform/message_box.h"
#include "player/player_screen.h"

#include <algorithm>
#include <memory>

platform::WindowHandle appWindow = nullptr;
bool appRunning = false;
PlayerScreen* appScreen = nullptr;
bool appWindowShown = true;

namespace {

constexpr const char* appTitle = "Orvanta";

// The point is the one pressed, which the window system hands over with its question.
bool answerHitTest(platform::Point point) { return windowProc({platform::MessageKind::hitTest}, point); }

}  // namespace

int centredOrigin(int extent, int windowExtent) { return (extent - windowExtent) / 2; }

bool createMainWindow(int x, int y) {
    const int side = platform::windowUnits(appClientSize);
    appWindow = platform::createWindow(appTitle, x, y, side, side);
    if (!appWindow) return false;
#ifndef __EMSCRIPTEN__
    // The icon is 64 pixels at scale 1 and grows with the drawable. (A page has its own, and no
    // window to show one.)
    const platform::DrawableSize drawable = platform::drawableSize(appWindow);
    setEmbeddedWindowIcon(appWindow, static_cast<unsigned>(std::max(64, 64 * drawable.width / appClientSize)));
#endif
    // Without it every press is a press on the picture; the window just cannot be moved.
    platform::setHitTestHandler(appWindow, answerHitTest);
    return true;
}

void createGlContext(GlWindow& glWindow) {
    glWindow.renderingContext = platform::createGlContext(glWindow.deviceContext);
}

bool windowProc(const platform::Message& message, platform::Point cursor) {
    using platform::MessageKind;
    switch (message.kind) {
    case MessageKind::quit:
    case MessageKind::close:
        appRunning = false;
        break;
    case MessageKind::size:
        appWindowShown = message.width > 0 && message.height > 0;
        // Shown again, resized or exposed: what was on the screen may be gone.
        if (appScreen) appScreen->showAgain();
        break;
    case MessageKind::hitTest:
        return appScreen && appScreen->hitTest(cursor.x, cursor.y);
    case MessageKind::buttonDown:
        if (appScreen) appScreen->handleClick(cursor.x, cursor.y);
        break;
    case MessageKind::buttonUp:
        if (appScreen) appScreen->releasePointer();
        break;
    case MessageKind::keyDown:
        if (message.key == platform::keyEscape)
            appRunning = false;
        else if (appScreen && message.key >= '1' && message.key <= '8')
            appScreen->selectTrack(message.key - '1');
        else
            pressMediaKey(message.key);
        break;
    case MessageKind::wheel:
        // One notch a message, whatever its size; none counts as down.
        if (appScreen) appScreen->stepVolume(message.wheelDelta > 0 ? 1 : -1);
        break;
    case MessageKind::other:
        break;
    }
    return false;
}

// A web page runs its frames from the browser instead (app/web_app.cpp).
#ifndef __EMSCRIPTEN__
namespace {
constexpr const char* appClassName = "orvanta";
constexpr unsigned framePauseMs = 20;
// Whether frames were going on unseen at the last pass because the window system holds them back.
bool presentationWasHeld = false;
}  // namespace

void runFrameLoop() {
    while (appRunning) {
        platform::Message message;
        if (platform::pollMessage(message)) {
            // The quit request ends the loop at once and is not handled as a message.
            if (message.kind == platform::MessageKind::quit) {
                appRunning = false;
                break;
            }
            windowProc(message, platform::cursorPosition(appWindow));
            continue;
        }
        if (appScreen) {
            // Every frame fills the whole drawable: 400 units at the desktop's scale.
            const platform::DrawableSize drawable = platform::drawableSize(appWindow);
            appScreen->setViewport(drawable.width, drawable.height);
            // Once the window system lets frames through again, the last one may be long gone.
            const bool held = platform::presentationHeld();
            if (presentationWasHeld && !held) appScreen->showAgain();
            presentationWasHeld = held;
            if (appWindowShown && !held)
                appScreen->runFrame();
            else
                appScreen->runUnseenFrame();
        }
        pollMediaControls();
        platform::delay(framePauseMs);
    }
}

int runApp() {
    platform::configureAllocator();
    platform::setWindowClassName(appClassName);
    // SDL's video waits on both buses for as long as they take to answer.
    platform::switchOffSilentBuses();
    // Without a display there is no window to be had: the same report as a failed creation.
    if (!platform::initVideo()) {
        platform::showMessageBox("Could not create window", "Error");
        platform::quitPlatform();
        return 1;
    }
    platform::inhibitScreenSaver();

    // Centred in the usable area of the primary display; its origin is added so that the
    // window lands on that display when it is not the top left one.
    const platform::DisplayBounds bounds = platform::usableDisplayBounds();
    const int side = platform::windowUnits(appClientSize);
    if (!createMainWindow(bounds.x + centredOrigin(bounds.width, side), bounds.y + centredOrigin(bounds.height, side))) {
        platform::showMessageBox("Could not create window", "Error");
        platform::quitVideo();
        platform::quitPlatform();
        return 1;
    }
    appRunning = true;

    auto glWindow = std::make_unique<GlWindow>();
    glWindow->window = appWindow;
    glWindow->deviceContext = appWindow;
    if (glWindow->deviceContext) createGlContext(*glWindow);

    auto screen = std::make_unique<PlayerScreen>(glWindow.get());
    appScreen = screen.get();
    platform::showWindow(appWindow);
    startMediaControls();

    runFrameLoop();

    stopMediaControls();
    appScreen = nullptr;
    screen.reset();
    platform::deleteGlContext(glWindow->renderingContext);
    glWindow.reset();
    platform::destroyWindow(appWindow);
    appWindow = nullptr;
    platform::quitVideo();
    platform::quitPlatform();
    return 0;
}
#endif
