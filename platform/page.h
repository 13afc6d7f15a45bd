#pragma once
// The web page around the canvas: what a browser build shows beside the picture. Main thread.
// Only a build for the browser has these.
#ifdef __EMSCRIPTEN__

namespace platform {

// The cue over the picture that asks for the first click or key, which the page needs before
// it may make sound; shown until hidden.
void showPlayCue(bool shown);

// A notice over the page with its caption, its text and an OK button that takes it away; it
// does not wait to be dismissed. Several notices stack.
void showPageNotice(const char* text, const char* caption);

}  // namespace platform

#endif
