#pragma once
// The track player: the system's only path to sound. One module at a time, played from a
// module image that the caller keeps alive; volume, seeking, pause and resume, and the level,
// position and length queries the screen draws from. Main thread only.
#include "audio/module_engine.h"
#include "core/byte_buffer.h"

#include <cstdint>
#include <memory>

// How a playTrack call ended: playing, or which step failed (the track player shows nothing).
enum class PlayResult { Playing, NotStopped, NotLoaded };

struct ChannelLevels {
    std::uint16_t left = 0;
    std::uint16_t right = 0;
};

class TrackPlayer {
public:
    // Plays through the default engine.
    TrackPlayer();
    // Plays through `engine` (tests pass a recording fake).
    explicit TrackPlayer(std::unique_ptr<ModuleEngine> engine);
    // Runs shutdown.
    ~TrackPlayer();
    TrackPlayer(const TrackPlayer&) = delete;
    TrackPlayer& operator=(const TrackPlayer&) = delete;

    bool initOutput();
    void shutdown();
    // Stops the output, frees the previous module, loads `buffer` and plays it from its start at
    // the stored volume. When the output cannot be stopped, nothing else happens; a module that
    // does not load leaves none loaded.
    PlayResult playTrack(const ByteBuffer& buffer);
    // Gapless: loads `buffer` to play from the frame after the current module's last, at the
    // stored volume; the caller keeps it alive as for playTrack. Once a module (the current
    // one, or the next playTrack's) is queued, or has failed to load, `queued` is true until
    // the current module changes. False when nothing plays or the module does not load: the
    // current one then ends as it would have, and the caller moves on with playTrack.
    bool queueTrack(const ByteBuffer& buffer);
    bool queued() const { return queueTried; }
    // True once the queued module has taken over from the current one at its end and the last
    // of the current one has been heard; the queued module is then the current one.
    bool moveToQueued();
    void setVolume(float value);
    float volume() const { return volumeValue; }
    void seekToFraction(float fraction);
    void resume();
    void pause();
    bool isStopped();
    ChannelLevels levels();
    std::uint64_t positionBytes();
    std::uint64_t lengthBytes();
    // Looks after the output device (the engine's superviseOutput); once a pass of the frame loop.
    void superviseOutput();

private:
    void freeQueued();

    std::unique_ptr<ModuleEngine> engine;
    MusicHandle musicHandle = 0;
    MusicHandle queuedHandle = 0;  // loaded to follow musicHandle; 0 when none
    bool queueTried = false;
    float volumeValue = 0.5f;
    bool shutDown = false;
};
