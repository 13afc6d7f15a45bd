#include "audio/track_player.h"

#include "core/output_format.h"

#include <utility>

namespace {


// A byte target in single precision as an unsigned 64-bit position, truncated toward zero. A
// target that is not a number or below zero is the start; one past the 64-bit range is its end,
// so the conversion never leaves the defined range.
std::uint64_t bytePosition(float target) {
    constexpr float limit = 18446744073709551616.0f;  // 2 to the 64th, exact in single precision
    if (!(target > 0.0f)) return 0;
    if (target >= limit) return output::unknown;
    return static_cast<std::uint64_t>(target);
}

}  // namespace

TrackPlayer::TrackPlayer(std::unique_ptr<ModuleEngine> moduleEngine) : engine(std::move(moduleEngine)) {}

TrackPlayer::~TrackPlayer() { shutdown(); }

bool TrackPlayer::initOutput() { return engine->init(output::rate); }

// Closing the output frees the loaded module with it, so no musicFree comes first.
void TrackPlayer::shutdown() {
    if (shutDown) return;
    shutDown = true;
    engine->free();
    musicHandle = 0;
    queuedHandle = 0;
    queueTried = false;
}

PlayResult TrackPlayer::playTrack(const ByteBuffer& buffer) {
    if (!engine->stop()) return PlayResult::NotStopped;
    freeQueued();
    if (musicHandle != 0) {
        engine->musicFree(musicHandle);
        musicHandle = 0;
    }
    musicHandle = engine->musicLoad(buffer.data(), buffer.size());
    if (musicHandle == 0) return PlayResult::NotLoaded;
    engine->start();
    // The stored volume goes on before the first sample is heard.
    engine->setVolume(musicHandle, volumeValue);
    engine->play(musicHandle);
    return PlayResult::Playing;
}

void TrackPlayer::freeQueued() {
    if (queuedHandle != 0) engine->musicFree(queuedHandle);
    queuedHandle = 0;
    queueTried = false;
}

bool TrackPlayer::queueTrack(const ByteBuffer& buffer) {
    if (musicHandle == 0 || shutDown) return false;
    freeQueued();
    queueTried = true;
    queuedHandle = engine->musicLoad(buffer.data(), buffer.size());
    if (queuedHandle == 0) return false;
    engine->setVolume(queuedHandle, volumeValue);
    engine->playAfter(musicHandle, queuedHandle);
    return true;
}

bool TrackPlayer::moveToQueued() {
    if (queuedHandle == 0 || engine->state(queuedHandle) == ChannelState::Stopped ||
        engine->state(musicHandle) != ChannelState::Stopped)
        return false;
    engine->musicFree(musicHandle);
    musicHandle = queuedHandle;
    queuedHandle = 0;
    queueTried = false;
    return true;
}

// Anything not at or above 0 (NaN included) becomes 0, so the stored volume never leaves 0..1.
void TrackPlayer::setVolume(float value) {
    if (!(value >= 0.0f))
        value = 0.0f;
    else if (value > 1.0f)
        value = 1.0f;
    volumeValue = value;
    if (musicHandle != 0) engine->setVolume(musicHandle, value);
    if (queuedHandle != 0) engine->setVolume(queuedHandle, value);
}

// Single precision throughout: targets above 2^24 bytes fall on steps of two bytes or more.
void TrackPlayer::seekToFraction(float fraction) {
    if (musicHandle == 0) return;
    const float length = static_cast<float>(engine->lengthBytes(musicHandle));
    const float target = length * fraction;
    engine->setPositionBytes(musicHandle, bytePosition(target));
}

void TrackPlayer::resume() {
    if (musicHandle != 0) engine->play(musicHandle);
}

void TrackPlayer::pause() {
    if (musicHandle != 0) engine->pause(musicHandle);
}

// A paused or stalled module is not stopped: only the end of the module (or no module) is.
bool TrackPlayer::isStopped() {
    return musicHandle == 0 || engine->state(musicHandle) == ChannelState::Stopped;
}

// The engine's refusal (all ones) is passed on as 65535 on both sides.
ChannelLevels TrackPlayer::levels() {
    if (musicHandle == 0) return {};
    const std::uint32_t level = engine->level(musicHandle);
    return {static_cast<std::uint16_t>(level & 0xFFFFu), static_cast<std::uint16_t>(level >> 16)};
}

std::uint64_t TrackPlayer::positionBytes() {
    return musicHandle == 0 ? output::unknown : engine->positionBytes(musicHandle);
}

std::uint64_t TrackPlayer::lengthBytes() {
    return musicHandle == 0 ? output::unknown : engine->lengthBytes(musicHandle);
}

void TrackPlayer::superviseOutput() {
    if (!shutDown) engine->superviseOutput();
}
