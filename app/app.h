#pragma once
// The application shell: the entry, the main window and its OpenGL context, the frame loop and
// the window procedure. Everything here runs on the main thread.
#include "platform/events.h"
#include "platform/gl_window.h"

class PlayerScreen;

constexpr int appClientSize = 400;

// The main window; empty before it is created and again once teardown has destroyed it.
extern platform::WindowHandle appWindow;
// The frame loop runs while this is true; the window procedure clears it on close and Escape.
extern bool appRunning;
// The one PlayerScreen; empty until its construction has returned and from the start of its
// teardown. The window procedure leaves the player alone while it is empty.
extern PlayerScreen* appScreen;
// False while the window shows nothing (its last size message was 0 × 0: minimised or hidden);
// frames then run without drawing.
extern bool appWindowShown;

// Where a window `windowExtent` units wide starts so that it sits centred in `extent` units,
// counted from the start of `extent`; truncated toward zero, so it may be negative. The window
// is appClientSize units of its own, windowUnits(appClientSize) of the window system's.
int centredOrigin(int extent, int windowExtent = appClientSize);

// Creates the hidden main window at (x, y) on the screen, with its icon and hit-test handler;
// stores it in appWindow, empty on failure, and returns whether there is one. Video must be up.
bool createMainWindow(int x, int y);

// Creates the rendering context on `glWindow`'s drawable and makes it current; reports nothing
// and leaves renderingContext empty on failure.
void createGlContext(GlWindow& glWindow);

// Handles one message with the pointer at `cursor` (appWindow's own 400-unit coordinates, taken
// when the message is handled). Returns true when a hit test finds a control under the pointer; false
// for every other message.
bool windowProc(const platform::Message& message, platform::Point cursor);

// Takes one message or runs one frame a pass while appRunning is true.
void runFrameLoop();

// The whole program: start-up, the frame loop, teardown. Returns the process exit code: 0 once
// the frame loop has ended, 1 when no window could be made (after its message box).
int runApp();
