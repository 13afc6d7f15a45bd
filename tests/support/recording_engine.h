#pragma once
// A module engine that records every call and answers from settable values, for testing the
// track player and the player screen without a sound device.
#include "audio/module_engine.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class RecordingEngine : public ModuleEngine {
public:
    struct Shared {
        std::vector<std::string> calls;  // "init 44100", "stop", "load 1234", "volume 1 0.5", ...
        bool initResult = true;
        bool stopResult = true;
        bool loadFails = false;
        MusicHandle nextHandle = 1;
        ChannelState stateResult = ChannelState::Playing;
        // Per-module answers that take the place of `stateResult`.
        std::map<MusicHandle, ChannelState> stateOf;
        std::uint32_t levelResult = 0;
        std::uint64_t positionResult = 0;
        std::uint64_t lengthResult = 0;
        std::vector<MusicHandle> loaded;  // handles currently loaded
        // The buffer addresses handed to musicLoad, in order.
        std::vector<const std::uint8_t*> loadedFrom;
        // superviseOutput calls, kept out of `calls`: the frame loop makes one every pass. The
        // hook, when set, runs after each.
        int supervisions = 0;
        std::function<void()> onSupervise;
    };

    // `shared` outlives the engine, so a test can read it after the player has gone.
    explicit RecordingEngine(Shared& shared) : s(shared) {}

    bool init(int frequency) override;
    void free() override;
    bool stop() override;
    bool start() override;
    MusicHandle musicLoad(const std::uint8_t* data, std::size_t size) override;
    void musicFree(MusicHandle music) override;
    void setVolume(MusicHandle music, float volume) override;
    void play(MusicHandle music) override;
    void pause(MusicHandle music) override;
    void playAfter(MusicHandle music, MusicHandle next) override;
    ChannelState state(MusicHandle music) override;
    std::uint32_t level(MusicHandle music) override;
    std::uint64_t positionBytes(MusicHandle music) override;
    std::uint64_t lengthBytes(MusicHandle music) override;
    void setPositionBytes(MusicHandle music, std::uint64_t bytes) override;
    void superviseOutput() override;

private:
    Shared& s;
};
