#include "platform/message_box.h"

#include "platform/termination.h"

#ifdef _WIN32
#include <windows.h>
#elif defined(__EMSCRIPTEN__)
#include "platform/page.h"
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
    const bool shown = MessageBoxA(nullptr, text, caption, MB_OK) != 0;
#elif defined(__EMSCRIPTEN__)
    // A page has no modal boxes of its own (alert() would stop the page, sound and all): the
    // box becomes a notice on the page, and the program goes on at once.
    showPageNotice(text, caption);
    const bool shown = true;
#else
    // SDL may show a box before or without SDL_Init; it fails cleanly without a display. Once
    // the program is asked to end no box goes up, and one that is up is closed.
    bool shown = false;
    if (!terminationRequested()) {
        messageBoxOpening();
        shown = SDL_ShowSimpleMessageBox(0, caption, text, nullptr) == 0;
        messageBoxClosed();
    }
#endif
    if (shown) return;
    std::fprintf(stderr, "%s: %s\n", caption, text);
    std::fflush(stderr);
}

}  // namespace platform
