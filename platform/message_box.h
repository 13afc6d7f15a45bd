#pragma once
// Modal message boxes owned by no window, with a single OK button.

namespace platform {

// Shows the box and returns once it is dismissed. When no box can be shown (no display, no
// fonts), or once the program is asked to end (platform/termination.h), writes "caption: text"
// to standard error instead and returns at once; a termination signal closes a box that is up.
void showMessageBox(const char* text, const char* caption);

// Tests replace the box with a sink of their own; nullptr restores the real box.
using MessageBoxSink = void (*)(const char* text, const char* caption);
void setMessageBoxSink(MessageBoxSink sink);

}  // namespace platform
