#pragma once
// The window system's events, translated into the few messages the window procedure handles.
// Main thread only: SDL's event queue, its hit-test callback and its pointer queries all belong
// to the thread that started the video subsystem.
#include "platform/window.h"

#include <cstdint>

namespace platform {

enum class MessageKind {
    // The process was asked to end (SIGINT, SIGTERM, SIGHUP, the session closing). Ends the frame
    // loop.
    quit,
    // The window manager asks the window to close.
    close,
    // The client area changed size; a minimised or hidden window reports 0 × 0, and reports its
    // size again once restored or shown, or when the window system lost what it showed
    // (exposed) and the frame must be drawn again.
    size,
    // The pointer moved over the window, or (while a button is held) anywhere.
    hitTest,
    // The left pointer button went down / came up over the window.
    buttonDown,
    buttonUp,
    // A key went down; held keys repeat.
    keyDown,
    // The vertical wheel turned.
    wheel,
    // Anything else: taken off the queue and passed over.
    other,
};

// Key codes of keyDown, by physical key: keyEscape, keySpace, the digit row of the main keyboard
// as '0' to '9' whatever the layout prints on it, the media keys, and keyOther for every other
// key (keypad digits too).
constexpr int keyOther = 0;
constexpr int keyEscape = 0x1B;
constexpr int keySpace = ' ';
constexpr int keyMediaPlayPause = 0x100;
constexpr int keyMediaNext = 0x101;
constexpr int keyMediaPrevious = 0x102;
constexpr int keyMediaStop = 0x103;

struct Message {
    MessageKind kind = MessageKind::other;
    // size: the new client size in window system units (see windowUnits).
    int width = 0;
    int height = 0;
    // keyDown: one of the key codes above.
    int key = keyOther;
    // wheel: notches away from the user positive, towards the user negative; never 0.
    int wheelDelta = 0;
};

// Takes one event off the queue and translates it into `message`; false when the queue is empty.
// An event the window procedure does not care about still counts: it comes back as `other`.
bool pollMessage(Message& message);

struct Point {
    int x = 0;
    int y = 0;
};

// Where the pointer is now, as far as the events taken off the queue tell, in the window's own
// 400-unit coordinates (origin at its top left, y downward, whatever the desktop scale); may lie
// outside the window. Screen coordinates when `window` is empty.
Point cursorPosition(WindowHandle window);

// The window system asks, on every press in the window, whether the point pressed is part of a
// control; a point that is not becomes a handle for moving the window with the pointer. The
// handler gets the point in the window's own coordinates and returns true for a control. It runs on the main
// thread, from inside pollMessage.
using HitTestHandler = bool (*)(Point point);
// False when the window system cannot move windows for us.
bool setHitTestHandler(WindowHandle window, HitTestHandler handler);

// Names the window class that window managers and desktop files match ("WM_CLASS" on X11).
// Must run before initVideo.
void setWindowClassName(const char* name);

// Keeps the screen saver and display power-down away while video is up, whatever the
// environment asks for.
void inhibitScreenSaver();

// `width` × `height` RGBA pixels, rows top first, as the window's icon. The pixels are copied.
void setWindowIcon(WindowHandle window, const std::uint8_t* rgba, int width, int height);

// Sleeps the calling thread.
void delay(unsigned milliseconds);

}  // namespace platform
