#include "platform/events.h"

#include "platform/termination.h"

#include <SDL.h>

#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#endif

namespace platform {

namespace {

HitTestHandler hitTestHandler = nullptr;

SDL_HitTestResult onHitTest(SDL_Window*, const SDL_Point* area, void*) {
    if (hitTestHandler && hitTestHandler({windowPoints(area->x), windowPoints(area->y)})) return SDL_HITTEST_NORMAL;
    return SDL_HITTEST_DRAGGABLE;
}

// By physical key, so that the digit row selects tracks whatever the keyboard layout.
int translateKey(SDL_Scancode key) {
    switch (key) {
    case SDL_SCANCODE_ESCAPE: return keyEscape;
    case SDL_SCANCODE_SPACE: return keySpace;
    case SDL_SCANCODE_0: return '0';
    case SDL_SCANCODE_AUDIOPLAY: return keyMediaPlayPause;
    case SDL_SCANCODE_AUDIONEXT: return keyMediaNext;
    case SDL_SCANCODE_AUDIOPREV: return keyMediaPrevious;
    case SDL_SCANCODE_AUDIOSTOP: return keyMediaStop;
    default: break;
    }
    if (key >= SDL_SCANCODE_1 && key <= SDL_SCANCODE_9) return '1' + (key - SDL_SCANCODE_1);
    return keyOther;
}

void translateWindowEvent(const SDL_WindowEvent& event, Message& message) {
    switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE:
        message.kind = MessageKind::close;
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        message.kind = MessageKind::size;
        message.width = event.data1;
        message.height = event.data2;
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
        message.kind = MessageKind::size;
        break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
        if (SDL_Window* window = SDL_GetWindowFromID(event.windowID)) {
            message.kind = MessageKind::size;
            SDL_GetWindowSize(window, &message.width, &message.height);
        }
        break;
    default:
        break;
    }
}

// Events that only come while the window shows.
bool showsTheWindow(const SDL_Event& event) {
    switch (event.type) {
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_ENTER:
            return true;
        default:
            return false;
        }
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEWHEEL:
    case SDL_KEYDOWN:
        return true;
    default:
        return false;
    }
}

}  // namespace

bool pollMessage(Message& message) {
    // SIGINT, SIGTERM and SIGHUP reach the loop the way SDL's own quit request does.
    if (terminationRequested()) {
        message = Message{};
        message.kind = MessageKind::quit;
        return true;
    }
    SDL_Event event;
    if (!SDL_PollEvent(&event)) return false;
    if (showsTheWindow(event)) releasePresentation();
    message = Message{};
    switch (event.type) {
    case SDL_QUIT:
        message.kind = MessageKind::quit;
        break;
    case SDL_WINDOWEVENT:
        translateWindowEvent(event.window, message);
        break;
    case SDL_MOUSEMOTION:
        message.kind = MessageKind::hitTest;
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT)
            message.kind = event.type == SDL_MOUSEBUTTONDOWN ? MessageKind::buttonDown : MessageKind::buttonUp;
        break;
    case SDL_KEYDOWN:
        message.kind = MessageKind::keyDown;
        message.key = translateKey(event.key.keysym.scancode);
        break;
    case SDL_MOUSEWHEEL:
        // A horizontal wheel reports y == 0 and is not a volume step.
        if (event.wheel.y != 0) {
            message.kind = MessageKind::wheel;
            message.wheelDelta = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        }
        break;
    default:
        break;
    }
    return true;
}

Point cursorPosition(WindowHandle window) {
    // SDL's own pointer state follows every motion event gathered so far, also outside the
    // window while a button is held; the global state is cached by SDL's X11 driver and can lag
    // behind, so it serves only while another window has the pointer.
    Point p;
    if (window && SDL_GetMouseFocus() == window) {
        SDL_GetMouseState(&p.x, &p.y);
        return {windowPoints(p.x), windowPoints(p.y)};
    }
    SDL_GetGlobalMouseState(&p.x, &p.y);
    if (!window) return p;
    int wx = 0;
    int wy = 0;
    SDL_GetWindowPosition(window, &wx, &wy);
    return {windowPoints(p.x - wx), windowPoints(p.y - wy)};
}

bool setHitTestHandler(WindowHandle window, HitTestHandler handler) {
    hitTestHandler = handler;
    return window && SDL_SetWindowHitTest(window, handler ? onHitTest : nullptr, nullptr) == 0;
}

void setWindowClassName(const char* name) {
#ifdef _WIN32
    // The window class SDL registers for its windows, with the class styles SDL's own carries
    // (a device context of its own for OpenGL). Its icon is the executable's first icon group.
    // The class goes when the process ends, after every window is gone.
    if (SDL_RegisterApp(name, CS_BYTEALIGNCLIENT | CS_OWNDC, nullptr) == 0) std::atexit(SDL_UnregisterApp);
#else
    // SDL's X11 driver reads the class from the environment when video starts.
    setenv("SDL_VIDEO_X11_WMCLASS", name, 1);
#endif
}

void inhibitScreenSaver() { SDL_DisableScreenSaver(); }

void setWindowIcon(WindowHandle window, const std::uint8_t* rgba, int width, int height) {
    if (!window || !rgba || width <= 0 || height <= 0) return;
    // SDL only reads the pixels while setting the icon; the surface borrows them meanwhile.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(rgba), width, height, 32,
                                                              width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return;
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
}

void delay(unsigned milliseconds) { SDL_Delay(milliseconds); }

}  // namespace platform
