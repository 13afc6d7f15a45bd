#include "platform/page.h"

#include <emscripten.h>

#include <cstdint>

// The page's controls ask through Module.pageRequests and are shown the player's state through
// Module.showPlayerState (both in index.html), only when something they show has changed.
namespace platform {

namespace {

enum Request : int { playRequest = 1, pauseRequest, nextRequest, previousRequest, seekRequest, volumeRequest };

constexpr RequestQueue queue = RequestQueue::pageControls;

class PageControls final : public MediaControls {
public:
    explicit PageControls(MediaPlayer& shown) : player(shown) {}

    void poll() override {
        int request = 0;
        double value = 0.0;
        while (takePageRequest(queue, request, value)) handle(request, value);
        show(player.status());
    }

private:
    void handle(int request, double value) {
        switch (request) {
        case playRequest: player.play(); break;
        case pauseRequest: player.pause(); break;
        case nextRequest: player.next(); break;
        case previousRequest: player.previous(); break;
        case seekRequest: seekToSeconds(player, value); break;
        case volumeRequest:
            if (value >= 0.0 && value <= 1.0) player.setVolume(value);
            break;
        default: break;
        }
    }

    // Whole seconds of the position: the slider moves by them, and a screen reader need hear no more.
    void show(const MediaStatus& now) {
        const std::int64_t second = now.positionUs / 1000000;
        if (!first && now.playing == shown.playing && now.trackNumber == shown.trackNumber &&
            now.title == shown.title && now.lengthUs == shown.lengthUs && second == shownSecond &&
            now.volume == shown.volume)
            return;
        EM_ASM({
            if (Module["showPlayerState"]) Module["showPlayerState"]($0, $1, UTF8ToString($2), $3, $4, $5);
        }, now.playing, now.trackNumber, now.title.c_str(), static_cast<double>(now.lengthUs) / 1e6,
               static_cast<double>(second), now.volume);
        shown = now;
        shownSecond = second;
        first = false;
    }

    MediaPlayer& player;
    MediaStatus shown;
    std::int64_t shownSecond = 0;
    bool first = true;
};

}  // namespace

std::unique_ptr<MediaControls> connectPageControls(MediaPlayer& player) { return std::make_unique<PageControls>(player); }

bool pageControlsAsked() {
    return EM_ASM_INT({
        const requests = Module["pageRequests"];
        return requests && requests.length > 0 ? 1 : 0;
    });
}

}  // namespace platform
