#include "platform/mpris.h"
#include "platform/page.h"
#include "platform/resources.h"

#include <emscripten.h>

#include <cmath>
#include <cstdint>

// On a web page the browser's Media Session carries what the session bus carries on a Linux
// desktop: the track's title, artist, album and artwork for the browser's media widgets and
// the system's lock screen, and play, pause, stop, next, previous and seeking back from its
// media keys. The browser's handlers only queue a request; poll() takes them on the main thread.
namespace platform {

namespace {

enum Request : int { noRequest = 0, playRequest, pauseRequest, nextRequest, previousRequest, seekRequest, stopRequest };

class MediaSession final : public MediaControls {
public:
    MediaSession(const MediaIdentity& identity, MediaPlayer& shown) : player(shown), album(identity.identity) {
        const auto artwork = findResource(static_cast<std::uint16_t>(identity.artwork), "PNG");
        EM_ASM({
            const session = navigator.mediaSession;
            const requests = [];
            Module["mediaRequests"] = requests;
            const actions = ([["play", $2], ["pause", $3], ["nexttrack", $4], ["previoustrack", $5], ["seekto", $6], ["stop", $7]]);
            for (const pair of actions) {
                try {
                    session.setActionHandler(pair[0], (details) => requests.push([pair[1], (details && details.seekTime) || 0]));
                } catch (unsupported) {
                }
            }
            Module["mediaArtwork"] = $1 > 0 ? URL.createObjectURL(new Blob([HEAPU8.slice($0, $0 + $1)], {type: "image/png"})) : "";
        }, artwork.data(), artwork.size(), playRequest, pauseRequest, nextRequest, previousRequest, seekRequest, stopRequest);
    }

    void poll() override {
        int request = noRequest;
        double seekTime = 0.0;
        while (takePageRequest(RequestQueue::mediaSession, request, seekTime)) handle(request, seekTime);
        announce(player.status());
    }

private:
    void handle(int request, double seconds) {
        switch (request) {
        case playRequest: player.play(); break;
        case pauseRequest:
        case stopRequest: player.pause(); break;
        case nextRequest: player.next(); break;
        case previousRequest: player.previous(); break;
        case seekRequest: seekToSeconds(player, seconds); break;
        default: break;
        }
    }

    // The title and track when they change, the playing state when it changes, and the
    // position when it strays from where the browser, counting on from the last report, puts it.
    void announce(const MediaStatus& now) {
        if (first || now.trackNumber != shown.trackNumber || now.title != shown.title) {
            EM_ASM({
                const artwork = Module["mediaArtwork"];
                navigator.mediaSession.metadata = new MediaMetadata({
                    title: UTF8ToString($0), artist: UTF8ToString($1), album: UTF8ToString($1),
                    artwork: artwork ? [{src: artwork, sizes: "256x256", type: "image/png"}] : []
                });
            }, now.title.c_str(), album);
        }
        const bool changed = first || now.playing != shown.playing || now.trackNumber != shown.trackNumber ||
                             now.lengthUs != shown.lengthUs;
        if (first || now.playing != shown.playing)
            EM_ASM({ navigator.mediaSession.playbackState = $0 ? "playing" : "paused"; }, now.playing);
        const double nowMs = emscripten_get_now();
        const double expectedUs = static_cast<double>(reportedUs) + (shown.playing ? (nowMs - reportedAtMs) * 1000.0 : 0.0);
        if (now.lengthUs > 0 && (changed || std::abs(static_cast<double>(now.positionUs) - expectedUs) > strayUs)) {
            EM_ASM({
                try {
                    navigator.mediaSession.setPositionState({duration: $0, position: Math.min($0, $1), playbackRate: 1});
                } catch (unsupported) {
                }
            }, static_cast<double>(now.lengthUs) / 1e6, static_cast<double>(now.positionUs) / 1e6);
            reportedUs = now.positionUs;
            reportedAtMs = nowMs;
        }
        shown = now;
        first = false;
    }

    static constexpr double strayUs = 500000.0;

    MediaPlayer& player;
    const char* album;
    MediaStatus shown;
    bool first = true;
    std::int64_t reportedUs = 0;
    double reportedAtMs = 0.0;
};

}  // namespace

std::unique_ptr<MediaControls> connectMediaControls(const MediaIdentity& identity, MediaPlayer& player) {
    if (!EM_ASM_INT({ return "mediaSession" in navigator && typeof MediaMetadata === "function" ? 1 : 0; })) return nullptr;
    return std::make_unique<MediaSession>(identity, player);
}

}  // namespace platform
