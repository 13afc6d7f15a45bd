#pragma once
// The player as the desktop's media controls drive it: each request runs the same operation of
// appScreen that its buttons and keys run. Main thread only; all three calls are no-ops while
// there are no media controls.
#include "platform/mpris.h"

#include <cstdint>

class PlayerScreen;

// The platform's view of `screen`, which must outlive it; a null screen reports track 1,
// paused, and ignores every request.
class ScreenMediaPlayer final : public platform::MediaPlayer {
public:
    explicit ScreenMediaPlayer(PlayerScreen* shown) : screen(shown) {}
    platform::MediaStatus status() override;
    void play() override;
    void pause() override;
    void playPause() override;
    void next() override;
    void previous() override;
    void seek(std::int64_t positionUs) override;
    void setVolume(double volume) override;
    void quit() override;
    void raise() override;
    // Takes the track steps that next and previous asked for since the last call, with one
    // switch of the module; every other request, status included, does this first.
    void settle();

private:
    PlayerScreen* screen;
    int pendingSteps = 0;  // net steps forward, modulo the playlist
    bool stepped = false;  // even steps that cancel out restart the track, as the buttons do
};

// The space bar and the media keys, as the window procedure hands them over: play/pause and
// space toggle like the play/pause button, next and previous step like theirs, stop pauses.
// Other keys and a missing appScreen do nothing.
void pressMediaKey(int key);

// Publishes appScreen on the session bus; once the screen exists. Without a bus the program
// goes on exactly as it would have, after one line on standard error.
void startMediaControls();
// Handles what the bus asked for since the last frame and announces what changed; never waits.
void pollMediaControls();
// Leaves the bus; before the screen is torn down.
void stopMediaControls();
