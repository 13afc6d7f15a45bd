/*
 * Joins the program to the web page through inline JavaScript: cue, notices, queued requests,
 * canvas size and first frame. What must last between calls is kept on the page's Module object,
 * such as the request queues and the measured canvas size. A poll calls takePageRequest until it
 * returns false, and hands seek requests to seekToSeconds, which moves the player.
 */
#include "platform/page.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdint>

namespace platform {

void showPlayCue(bool shown) {
    EM_ASM({
        const cue = document.getElementById("cue");
        if (cue) cue.hidden = !$0;
    }, shown);
}

void showPageNotice(const char* text, const char* caption) {
    // Both strings go in through textContent, so markup in them shows as plain characters. The
    // button takes focus last, because an element outside the document cannot be focused.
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

bool takePageRequest(RequestQueue queue, int& kind, double& value) {
    // The block can return only one int, so the value waits in Module.pageRequestValue for the
    // second call below. Kind 0 stands for an empty or absent queue, so no request may use it;
    // value is then left untouched.
    kind = EM_ASM_INT({
        const requests = Module[$0 ? "mediaRequests" : "pageRequests"];
        const request = requests && requests.shift();
        if (!request) return 0;
        Module["pageRequestValue"] = request[1];
        return request[0];
    }, static_cast<int>(queue));
    if (kind == 0) return false;
    value = EM_ASM_DOUBLE({ return Module["pageRequestValue"]; });
    return true;
}

void seekToSeconds(MediaPlayer& player, double seconds) {
    const std::int64_t lengthUs = player.status().lengthUs;
    // Written as a negated comparison so that NaN is turned away too.
    if (lengthUs <= 0 || !(seconds >= 0.0)) return;
    // In a 10 s track, 12.5 s becomes 12500000, and the smaller 10000000 is sought.
    player.seek(std::min(lengthUs, static_cast<std::int64_t>(seconds * 1e6)));
}

// Once a frame, so it reads no layout: the canvas's size on the page comes from a
// ResizeObserver, which the browser tells after its own layout (measured once before that).
CanvasPixels fitCanvasToPage() {
    const double packed = EM_ASM_DOUBLE({
        const canvas = Module["canvas"];
        let fit = Module["canvasFit"];
        if (!fit) {
            const box = canvas.getBoundingClientRect();
            fit = Module["canvasFit"] = ({width: box.width, height: box.height});
            if (typeof ResizeObserver === "function") {
                // The callback writes into the same object that Module.canvasFit holds, so later
                // calls see the new size without measuring.
                new ResizeObserver((entries) => {
                    const size = entries[entries.length - 1].contentRect;
                    fit.width = size.width;
                    fit.height = size.height;
                }).observe(canvas);
            }
        }
        const ratio = window.devicePixelRatio || 1;
        const width = Math.round(fit.width * ratio);
        const height = Math.round(fit.height * ratio);
        // A canvas laid out at no size (a hidden page, say) keeps the buffer it has.
        if (width > 0 && height > 0 && (width !== canvas.width || height !== canvas.height)) {
            // Assigning a dimension clears the canvas even when the value is the same, hence the
            // comparison first.
            canvas.width = width;
            canvas.height = height;
        }
        return canvas.width * 65536 + canvas.height;
    });
    // 1920 by 1080 arrives as 1920 * 65536 + 1080 = 125830200, and division and remainder take it
    // apart again. A double holds this exactly, where a 32-bit int would overflow from width
    // 32768.
    const auto pixels = static_cast<std::int64_t>(packed);
    return {static_cast<int>(pixels / 65536), static_cast<int>(pixels % 65536)};
}

void showCanvas() {
    EM_ASM({
        // For whoever measures the page: how long after navigation its first frame was drawn.
        const shown = () => {
            performance.mark("first-frame");
            if (Module["firstFrameDrawn"]) Module["firstFrameDrawn"]();
        };
        if (Module["picture"]) Module["picture"].afterDrawn(shown);
        else shown();
    });
}

}  // namespace platform
