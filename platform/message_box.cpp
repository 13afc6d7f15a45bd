#include "platform/message_box.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <SDL.h>
#endif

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
#ifdef _WIN32
    if (MessageBoxA(nullptr, text, caption, MB_OK) == 0) {
#else
    // SDL may show a box before or without SDL_Init; it fails cleanly without a display.
    if (SDL_ShowSimpleMessageBox(0, caption, text, nullptr) != 0) {
#endif
        std::fprintf(stderr, "%s: %s\n", caption, text);
        std::fflush(stderr);
    }
}

}  // namespace platform
