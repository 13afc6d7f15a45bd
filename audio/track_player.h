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
    std::unique_ptr<ModuleEngine> engine;
    MusicHandle musicHandle = 0;
    float volumeValue = 0.5f;
    bool shutDown = false;
};
