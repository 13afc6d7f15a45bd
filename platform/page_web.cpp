#include "platform/page.h"

#include <emscripten.h>

namespace platform {

void showPlayCue(bool shown) {
    EM_ASM({
        const cue = document.getElementById("cue");
        if (cue) cue.hidden = !$0;
    }, shown);
}

void showPageNotice(const char* text, const char* caption) {
    EM_ASM({
        const notice = document.createElement("div");
        notice.className = "notice";
        notice.setAttribute("role", "alertdialog");
        const title = document.createElement("strong");
        title.textContent = UTF8ToString($1);
        const body = document.createElement("p");
        body.textContent = UTF8ToString($0);
        const ok = document.createElement("button");
        ok.textContent = "OK";
        ok.addEventListener("click", () => notice.remove());
        notice.append(title, body, ok);
        (document.getElementById("notices") || document.body).append(notice);
        ok.focus();
    }, text, caption);
}

}  // namespace platform
