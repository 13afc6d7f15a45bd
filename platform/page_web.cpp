#include "platform/page.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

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

bool takePageRequest(const char* queue, int& kind, double& value) {
    kind = EM_ASM_INT({
        const requests = Module[UTF8ToString($0)];
        const request = requests && requests.shift();
        if (!request) return 0;
        Module["pageRequestValue"] = request[1];
        return request[0];
    }, queue);
    if (kind == 0) return false;
    value = EM_ASM_DOUBLE({ return Module["pageRequestValue"]; });
    return true;
}

void seekToSeconds(MediaPlayer& player, double seconds) {
    const std::int64_t lengthUs = player.status().lengthUs;
    if (lengthUs <= 0 || !(seconds >= 0.0)) return;
    player.seek(std::min(lengthUs, static_cast<std::int64_t>(seconds * 1e6)));
}

CanvasPixels fitCanvasToPage() {
    double cssWidth = 0.0;
    double cssHeight = 0.0;
    CanvasPixels pixels;
    emscripten_get_canvas_element_size("#canvas", &pixels.width, &pixels.height);
    if (emscripten_get_element_css_size("#canvas", &cssWidth, &cssHeight) != EMSCRIPTEN_RESULT_SUCCESS) return pixels;
    const double ratio = emscripten_get_device_pixel_ratio();
    const int width = static_cast<int>(std::lround(cssWidth * ratio));
    const int height = static_cast<int>(std::lround(cssHeight * ratio));
    // A canvas laid out at no size (a hidden page, say) keeps the buffer it has.
    if (width <= 0 || height <= 0 || (width == pixels.width && height == pixels.height)) return pixels;
    if (emscripten_set_canvas_element_size("#canvas", width, height) == EMSCRIPTEN_RESULT_SUCCESS) pixels = {width, height};
    return pixels;
}

void showCanvas() {
    EM_ASM({
        if (Module["firstFrameDrawn"]) Module["firstFrameDrawn"]();
        Module["pageAssets"].playerShows();
    });
}

}  // namespace platform
