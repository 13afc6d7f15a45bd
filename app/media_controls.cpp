#include "app/media_controls.h"

#include "app/app.h"
#include "platform/events.h"
#include "platform/window.h"
#include "player/player_screen.h"

#include <algorithm>
#include <limits>
#include <memory>

namespace {

// The track player's positions count bytes of 16-bit stereo at 44100 Hz; all ones is unknown.
constexpr std::uint64_t bytesPerFrame = 4;
constexpr std::uint64_t framesPerSecond = 44100;
constexpr std::uint64_t unknownBytes = ~std::uint64_t{0};

// Impulse Tracker header: "IMPM", then the song name in 26 bytes, NUL-padded.
constexpr std::size_t songNameOffset = 4;
constexpr std::size_t songNameLength = 26;

// Saturates at the largest value instead of wrapping: a length or position that large is no real
// track's, but it must not come out negative or small.
std::int64_t microseconds(std::uint64_t bytes) {
    if (bytes == unknownBytes) return 0;
    constexpr std::uint64_t perSecond = 1'000'000;
    constexpr auto largest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    const std::uint64_t frames = bytes / bytesPerFrame;
    const std::uint64_t seconds = frames / framesPerSecond;
    if (seconds > largest / perSecond) return std::numeric_limits<std::int64_t>::max();
    const std::uint64_t us = seconds * perSecond + frames % framesPerSecond * perSecond / framesPerSecond;
    return static_cast<std::int64_t>(std::min(us, largest));
}

bool playing(const PlayerScreen& screen) { return screen.buttons[playPauseButton].showAlternate; }

const platform::MediaIdentity identity{"orvanta", "Orvanta", "orvanta"};

// Destroyed in reverse order of declaration: the controls, which call the player, go before it.
std::unique_ptr<ScreenMediaPlayer> mediaPlayer;
std::unique_ptr<platform::MediaControls> mediaControls;

}  // namespace

std::string moduleTitle(const ByteBuffer& module) {
    if (module.size() < songNameOffset + songNameLength) return {};
    const char* bytes = reinterpret_cast<const char*>(module.data());
    if (std::string(bytes, 4) != "IMPM") return {};
    std::string name(bytes + songNameOffset, songNameLength);
    name.resize(name.find('\0') == std::string::npos ? name.size() : name.find('\0'));
    const auto first = name.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return name.substr(first, name.find_last_not_of(' ') + 1 - first);
}

void ScreenMediaPlayer::settle() {
    if (!screen || !stepped) return;
    stepped = false;
    const int target = ((screen->currentTrack + pendingSteps) % trackCount + trackCount) % trackCount;
    pendingSteps = 0;
    screen->selectTrack(target);
}

platform::MediaStatus ScreenMediaPlayer::status() {
    platform::MediaStatus s;
    if (!screen) return s;
    settle();
    s.playing = playing(*screen);
    s.trackNumber = screen->currentTrack + 1;
    s.title = moduleTitle(screen->tracks[screen->currentTrack]);
    s.lengthUs = microseconds(screen->player.lengthBytes());
    s.positionUs = std::min(microseconds(screen->player.positionBytes()), s.lengthUs);
    s.volume = screen->player.volume();
    return s;
}

void ScreenMediaPlayer::play() {
    settle();
    if (screen && !playing(*screen)) screen->togglePause();
}

void ScreenMediaPlayer::pause() {
    settle();
    if (screen && playing(*screen)) screen->togglePause();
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
    if (!screen) return;
    settle();
    const std::int64_t lengthUs = microseconds(screen->player.lengthBytes());
    if (lengthUs > 0) screen->player.seekToFraction(static_cast<float>(static_cast<double>(positionUs) / static_cast<double>(lengthUs)));
}

void ScreenMediaPlayer::setVolume(double volume) {
    settle();
    if (screen) screen->player.setVolume(static_cast<float>(volume));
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
