#pragma once
// The module engine that plays through the default SDL2 audio device, decoding with libopenmpt.
//
// Thread contract: every member runs on the main thread. Modules are decoded on the mixer's
// decoder thread and mixed on SDL's audio thread, or on the silent clock's thread when no device
// is open; module_mixer.h says what the threads share and how.
//
// No device never means no playback. When the output fails to open, init() still returns false
// so the caller can say so once, but the engine then runs on a silent clock: tracks load, play in
// real time, end, seek and pause, and stop() succeeds. superviseOutput() looks for a device again
// after 1 s and then every 2 s, both when none could be opened at the start (a sound server that
// starts after the program is picked up) and when the device goes away while playing.
//
// Positions below the byte interface are frames at the output rate; bytes are converted at the
// interface only. Time (the silent clock's pace, the retry schedule, the heard position) is read
// from the clock handed to the constructor.
#include "audio/clock.h"
#include "audio/module_engine.h"

#include <chrono>
#include <memory>

class AudioOutput;
class ModuleMixer;

class SdlModuleEngine final : public ModuleEngine {
public:
    // `clock` outlives the engine.
    explicit SdlModuleEngine(const Clock& clock = steadyClock());
    ~SdlModuleEngine() override;
    SdlModuleEngine(const SdlModuleEngine&) = delete;
    SdlModuleEngine& operator=(const SdlModuleEngine&) = delete;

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

    // Closes the output and opens the default device afresh, or the silent clock when none
    // opens; playback carries on where it stands. False when the engine is not initialised or
    // fell back to the silent clock.
    bool reopenOutput();
    void scheduleRetry(std::chrono::milliseconds delay);
    // True while no device is open and the silent clock drives playback.
    bool silentOutput() const;
    // Frames the output has rendered since init(), at the output rate; 0 before init(). What a
    // device has played can be told from it: a frame is played once the buffer after it is asked.
    std::uint64_t renderedFrames() const;

private:

    std::unique_ptr<ModuleMixer> mixer;
    std::unique_ptr<AudioOutput> output;  // renders into `mixer`; closed before it
    bool audioSubsystem = false;          // SDL's audio subsystem was initialised by init()
    const Clock& clock;
    bool retrying = false;                // a lost or missing device is being retried
    std::chrono::nanoseconds retryAt{};   // on `clock`
    std::chrono::milliseconds retryDelay{0};
};
