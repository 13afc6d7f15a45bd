#pragma once
// The module engine: what the track player needs of an audio library, and no more. The real
// engine (libopenmpt decoding, SDL2 output) and the tests' recording fake both implement it.
//
// Thread contract: every operation is called on the main thread. The real engine decodes on a
// thread of its own, mixes on SDL's audio thread (or its own silent clock's) and shares state
// between them only under one lock.
#include <cstddef>
#include <cstdint>
#include <memory>

// A loaded module; 0 is never a valid handle.
using MusicHandle = std::uint32_t;

enum class ChannelState { Stopped, Playing, Stalled, Paused };

class ModuleEngine {
public:
    virtual ~ModuleEngine() = default;

    // Opens the default output at `frequency` Hz, 16-bit stereo. False when no output opens.
    virtual bool init(int frequency) = 0;
    // Closes the output, freeing every loaded module. Harmless when init failed or never ran.
    virtual void free() = 0;
    // Stops / restarts the output; the device stays open. stop() is false when the engine is
    // not initialised.
    virtual bool stop() = 0;
    virtual bool start() = 0;

    // Loads a whole module from memory that the caller keeps alive while it is loaded; 0 when
    // the bytes are not a module the engine can play.
    virtual MusicHandle musicLoad(const std::uint8_t* data, std::size_t size) = 0;
    virtual void musicFree(MusicHandle music) = 0;

    // Gain 0..1 of the module's channel.
    virtual void setVolume(MusicHandle music, float volume) = 0;
    // Plays from where the module stands (a fresh module stands at its start).
    virtual void play(MusicHandle music) = 0;
    virtual void pause(MusicHandle music) = 0;
    // Gapless: once `music` has played its last frame, `next` (loaded, not yet played) plays
    // from the very next frame. 0 cancels; freeing either module cancels too.
    virtual void playAfter(MusicHandle music, MusicHandle next) = 0;
    // Stopped once the module has played to its end.
    virtual ChannelState state(MusicHandle music) = 0;

    // Peak levels of what is being heard over the last ~20 ms: low 16 bits left, high 16 bits
    // right, each 0..32768; all ones when refused.
    virtual std::uint32_t level(MusicHandle music) = 0;
    // Bytes of the output format (core/output_format.h): the position being heard and the
    // whole module's length; output::unknown when refused.
    virtual std::uint64_t positionBytes(MusicHandle music) = 0;
    virtual std::uint64_t lengthBytes(MusicHandle music) = 0;
    // Jumps to a byte position (clamped to the module), cutting the notes that were sounding.
    virtual void setPositionBytes(MusicHandle music, std::uint64_t bytes) = 0;

    // The one place where the output device is looked after: a device that has gone away is
    // replaced, and a lost one is retried when due. Queries never do this; the frame loop runs
    // it once a pass. Harmless when the engine is not initialised.
    virtual void superviseOutput() = 0;
};

// The engine that plays through the default SDL2 audio device.
std::unique_ptr<ModuleEngine> makeDefaultModuleEngine();
