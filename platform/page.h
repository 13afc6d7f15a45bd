#pragma once
// The web page around the canvas: what a browser build shows beside the picture. Main thread.
// Only a build for the browser has these.
#ifdef __EMSCRIPTEN__

#include "platform/mpris.h"

#include <memory>

namespace platform {

// The cue over the picture that asks for the first click or key, which the page needs before
// it may make sound; shown until hidden.
void showPlayCue(bool shown);

// A notice over the page with its caption, its text and an OK button that takes it away; it
// does not wait to be dismissed. Several notices stack.
void showPageNotice(const char* text, const char* caption);

// Where the page queues requests for the program as [kind, value] pairs: Module.pageRequests
// (the page's own controls) and Module.mediaRequests (the Media Session's handlers).
enum class RequestQueue : int { pageControls = 0, mediaSession = 1 };

// Takes the oldest of the requests waiting in `queue`: false when there is none (or no such
// queue). Asked once a frame, so it decodes no name.
bool takePageRequest(RequestQueue queue, int& kind, double& value);

// Seeks `player` to `seconds` into its track, clamped to the track's end; nothing while the
// length is unknown or the time is not a number from 0 up.
void seekToSeconds(MediaPlayer& player, double seconds);

// The page's own controls (index.html): labelled elements over the canvas that the keyboard
// and screen readers reach. poll() takes what they asked for and shows them the player's state,
// announcing the title when the track changes. `player` must outlive the result.
std::unique_ptr<MediaControls> connectPageControls(MediaPlayer& player);
// Whether the page's controls have asked for something that poll() has not taken yet.
bool pageControlsAsked();

// Keeps the canvas's drawing buffer at the device's pixels for the size the page gives it,
// whatever the program's window asked for; the buffer's size in pixels.
struct CanvasPixels {
    int width = 0;
    int height = 0;
};
CanvasPixels fitCanvasToPage();

// Tells the page that the canvas shows its first frame, so that the still standing in for it goes.
void showCanvas();

}  // namespace platform

#endif
