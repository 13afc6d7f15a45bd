#pragma once
// The desktop's media controls: the player published on the session bus under the MPRIS names,
// so that media keys, the desktop's player widgets and `playerctl` can drive it. Linux builds
// with libsystemd speak D-Bus through sd-bus; every other build gets no media controls and the
// same interface.
//
// Main thread only. Nothing here waits on the bus: requests are taken off the connection by
// poll, once a frame, and the player's operations run from inside it.
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// What the player reports, read afresh whenever the bus asks and once a poll.
struct MediaStatus {
    bool playing = false;
    // 1 to 8.
    int trackNumber = 1;
    std::string title;
    // Microseconds; 0 while unknown (no module loaded).
    std::int64_t lengthUs = 0;
    std::int64_t positionUs = 0;
    // 0.0 to 1.0.
    double volume = 0.0;
};

// The player as the bus drives it. Every call comes from inside MediaControls::poll.
class MediaPlayer {
public:
    virtual ~MediaPlayer() = default;
    virtual MediaStatus status() = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void playPause() = 0;
    virtual void next() = 0;
    virtual void previous() = 0;
    // To `positionUs` of the current track; the caller has already checked 0 ≤ it ≤ lengthUs.
    virtual void seek(std::int64_t positionUs) = 0;
    // Any value; the player clamps it as the slider does.
    virtual void setVolume(double volume) = 0;
    virtual void quit() = 0;
    // Restores and focuses the window.
    virtual void raise() = 0;
};

// How the player is named to the desktop.
struct MediaIdentity {
    // The last element of the bus name: "org.mpris.MediaPlayer2.<busName>".
    const char* busName;
    // The name a person reads in the desktop's widgets.
    const char* identity;
    // The desktop entry's basename, and the icon's name in the hicolor theme.
    const char* desktopEntry;
    // The embedded PNG that pictures the album where no icon theme is at hand (a web page's
    // Media Session); 0 for none.
    unsigned artwork = 0;
};

class MediaControls {
public:
    virtual ~MediaControls() = default;
    // Takes the bus's pending requests off the connection, without waiting for more, and
    // announces the changes of status, track and volume since the previous poll, whatever made
    // them. Losing the bus ends the media controls with one line on standard error; the player
    // goes on.
    virtual void poll() = 0;
};

// Publishes `player` (which must outlive the result) on the session bus. When the bus name is
// taken by another instance, an instance name "<busName>.instance<pid>" is asked for instead.
// Without a session bus: one line on standard error and nullptr; a bus that the start-up found
// silent and switched off (platform/bus_probe.h) has had its line there. Builds without D-Bus return
// nullptr and say nothing.
std::unique_ptr<MediaControls> connectMediaControls(const MediaIdentity& identity, MediaPlayer& player);

}  // namespace platform
