#include "app/media_controls.h"

#include "app/app.h"
#include "core/asset_ids.h"
#include "core/output_format.h"
#include "platform/events.h"
#include "platform/window.h"
#include "player/player_screen.h"

#include <algorithm>
#include <memory>

namespace {

const platform::MediaIdentity identity{"orvanta", "Orvanta", "orvanta", asset::cover};

// Destroyed in reverse order of declaration: the controls, which call the player, go before it.
std::unique_ptr<ScreenMediaPlayer> mediaPlayer;
std::unique_ptr<platform::MediaControls> mediaControls;

}  // namespace

void ScreenMediaPlayer::settle() {
    if (!screen || !stepped) return;
    stepped = false;
    const int target = ((screen->currentTrack() + pendingSteps) % trackCount + trackCount) % trackCount;
    pendingSteps = 0;
    screen->selectTrack(target);
}

platform::MediaStatus ScreenMediaPlayer::status() {
    platform::MediaStatus s;
    if (!screen) return s;
    settle();
    const TrackStatus track = screen->trackStatus();
    s.playing = track.playing;
    s.trackNumber = track.index + 1;
    s.title = track.title;
    s.lengthUs = output::microseconds(track.lengthBytes);
    s.positionUs = std::min(output::microseconds(track.positionBytes), s.lengthUs);
    s.volume = screen->volume();
    return s;
}

void ScreenMediaPlayer::play() {
    settle();
    if (screen && !screen->playing()) screen->togglePause();
}

void ScreenMediaPlayer::pause() {
    settle();
    if (screen && screen->playing()) screen->togglePause();
}

void ScreenMediaPlayer::playPause() {
    settle();
    if (screen) screen->togglePause();
}

// Steps are counted, not taken: a burst of them switches the module once, to where the steps
// one by one would have led (the buttons' nextTrack and previousTrack wrap the same way).
void ScreenMediaPlayer::next() {
    if (!screen) return;
    ++pendingSteps;
    pendingSteps %= trackCount;
    stepped = true;
}

void ScreenMediaPlayer::previous() {
    if (!screen) return;
    --pendingSteps;
    pendingSteps %= trackCount;
    stepped = true;
}

// The seek bar's own seek; a paused track stays paused where it now stands.
void ScreenMediaPlayer::seek(std::int64_t positionUs) {
    settle();
    if (screen) screen->seekToTime(positionUs);
}

void ScreenMediaPlayer::setVolume(double volume) {
    settle();
    if (screen) screen->setVolume(static_cast<float>(volume));
}

void ScreenMediaPlayer::quit() { appRunning = false; }

void ScreenMediaPlayer::raise() { platform::raiseWindow(appWindow); }

void pressMediaKey(int key) {
    ScreenMediaPlayer keys(appScreen);
    switch (key) {
    case platform::keySpace:
    case platform::keyMediaPlayPause:
        keys.playPause();
        break;
    case platform::keyMediaNext:
        keys.next();
        break;
    case platform::keyMediaPrevious:
        keys.previous();
        break;
    case platform::keyMediaStop:
        keys.pause();
        break;
    default:
        break;
    }
    keys.settle();
}

void startMediaControls() {
    mediaPlayer = std::make_unique<ScreenMediaPlayer>(appScreen);
    mediaControls = platform::connectMediaControls(identity, *mediaPlayer);
}

void pollMediaControls() {
    if (!mediaControls) return;
    mediaControls->poll();
    mediaPlayer->settle();
}

void stopMediaControls() {
    mediaControls.reset();
    mediaPlayer.reset();
}
