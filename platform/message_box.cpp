#include "platform/message_box.h"

#include <SDL.h>

#include <cstdio>

namespace platform {

namespace {
MessageBoxSink activeSink = nullptr;
}

void setMessageBoxSink(MessageBoxSink sink) { activeSink = sink; }

void showMessageBox(const char* text, const char* caption) {
    if (activeSink) {
        activeSink(text, caption);
        return;
    }
    // SDL may show a box before or without SDL_Init; it fails cleanly without a display.
    if (SDL_ShowSimpleMessageBox(0, caption, text, nullptr) != 0) {
        std::fprintf(stderr, "%s: %s\n", caption, text);
        std::fflush(stderr);
    }
}

}  // namespace platform
