#pragma once
// What drives a ModuleMixer: the default SDL audio device, or a silent clock that renders in
// real time into nothing when no device can be had, so playback still advances and ends.
// An output renders from construction until destruction; the destructor returns only once its
// thread has stopped calling the mixer. Created and destroyed on the main thread.
#include "audio/clock.h"

#include <memory>

class ModuleMixer;

class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // True once a device has gone away (unplugged, sound server ended). Main thread.
    virtual bool lost() const = 0;
    // True for the silent clock.
    virtual bool silent() const = 0;
    // Main thread, once a frame: an output without a thread of its own renders what is due.
    virtual void pump() {}
};

// Frames in each buffer the device asks for at `rate`: about 23 ms, a power of two.
int deviceBufferFrames(int rate);

// Opens the default device at the mixer's rate, 16-bit stereo, and starts it; nullptr when no
// device opens. The SDL audio subsystem must be initialised.
std::unique_ptr<AudioOutput> openDeviceOutput(ModuleMixer& mixer);

// Renders the mixer at the pace of `clock` and discards the sound, on a thread of its own (from
// pump() without threads). `clock` outlives the output.
std::unique_ptr<AudioOutput> startSilentClock(ModuleMixer& mixer, const Clock& clock);
