#include "audio/sdl_module_engine.h"

#include "audio/audio_output.h"
#include "audio/module_mixer.h"
#include "audio/sound_server.h"
#include "core/output_format.h"

#include <SDL.h>

#ifdef __linux__
#include <dlfcn.h>
#endif

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace {

constexpr int lowestRate = 8000;
constexpr int highestRate = 192000;
// A lost device is retried after 1 s, then every 2 s: a sound server that comes back (restarted,
// or given a new sink) is heard again within about 2 s, and a failed attempt costs no more than
// a refused connection.
constexpr std::chrono::milliseconds firstRetry{1000};
constexpr std::chrono::milliseconds longestRetry{2000};
// Far longer than any device takes to play out what it holds; a device that takes longer is
// closed anyway.
constexpr std::chrono::milliseconds longestDrain{1000};
// A sound server answers in a few milliseconds; one that takes longer is left to SDL.
constexpr std::chrono::milliseconds serverLookLimit{1000};

#ifdef __linux__
// ALSA's library prints its own lines on standard error for every device it fails to open, and
// the device is looked for every 2 s. Its error handler is a global of the shared library that
// SDL loads by name, so taking the library first and setting the handler silences SDL's use too.
// The library stays loaded for the life of the process.
void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

void silenceAlsa() {
    static const bool done = [] {
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        void* library = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
        if (!library) return true;
        auto setHandler = reinterpret_cast<int (*)(Handler)>(dlsym(library, "snd_lib_error_set_handler"));
        if (setHandler) setHandler(ignoreAlsaError);
        return true;
    }();
    (void)done;
}
#else
void silenceAlsa() {}
#endif

// SDL's PulseAudio driver copies the names of the server's default sink and source without
// looking, and so crashes while starting on a server that has none: one still starting, or one
// whose devices are all gone. Its audio is started only once the server has them, unless SDL
// has been told to use other drivers only. A server that does not answer is left to SDL, which
// may start one or fall back to another driver.
bool startAudioSubsystem() {
    const char* drivers = SDL_GetHint(SDL_HINT_AUDIODRIVER);
    const bool mayUsePulse = !drivers || !*drivers || std::string_view(drivers).find("pulse") != std::string_view::npos;
    if (mayUsePulse && soundServerLacksDevices(serverLookLimit)) {
        SDL_SetError("the sound server has no output device");
        return false;
    }
    silenceAlsa();
    return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}


}  // namespace

SdlModuleEngine::SdlModuleEngine(const Clock& outputClock) : clock(outputClock) {}

SdlModuleEngine::~SdlModuleEngine() { free(); }

bool SdlModuleEngine::init(int frequency) {
    free();
    const bool rateOk = frequency >= lowestRate && frequency <= highestRate;
    mixer = std::make_unique<ModuleMixer>(rateOk ? frequency : output::rate, clock);
    if (rateOk && startAudioSubsystem()) {
        audioSubsystem = true;
        output = openDeviceOutput(*mixer);
    }
    if (output) return true;
    // Said once; the retries that follow are silent.
    std::fprintf(stderr, "orvanta: no audio device (%s); playing silently until one appears\n",
                 rateOk ? SDL_GetError() : "unusable rate");
    std::fflush(stderr);
    output = startSilentClock(*mixer, clock);
    // A sound server may start after the program: look for it on the lost device's schedule.
    if (rateOk) scheduleRetry(firstRetry);
    return false;
}

void SdlModuleEngine::free() {
    // A device closed mid-waveform is heard as a click: glide to silence first and let the
    // device play the glide out before closing it. The glide ends within the next buffer the
    // device asks for, and that buffer has been played once the device asks for the one after.
    if (output && !output->silent() && !output->lost() && mixer) {
        const std::uint64_t from = mixer->renderedFrames();
        mixer->setRunning(false);
        const auto buffer = static_cast<std::uint64_t>(deviceBufferFrames(mixer->rate()));
        mixer->awaitRendered(from + 2 * buffer + 1, longestDrain);
    }
    output.reset();
    if (mixer) mixer->unloadAll();
    mixer.reset();
    if (audioSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audioSubsystem = false;
    retrying = false;
}

bool SdlModuleEngine::reopenOutput() {
    if (!mixer) return false;
    output.reset();
    if (!audioSubsystem && startAudioSubsystem()) audioSubsystem = true;
    if (audioSubsystem) output = openDeviceOutput(*mixer);
    if (output) {
        retrying = false;
        return true;
    }
    output = startSilentClock(*mixer, clock);
    return false;
}

void SdlModuleEngine::superviseOutput() {
    if (!output) return;
    output->pump();
    const auto now = clock.now();
    if (output->silent()) {
        if (!retrying || now < retryAt) return;
        if (!reopenOutput()) scheduleRetry(std::min(retryDelay * 2, longestRetry));
        return;
    }
    if (output->lost() && !reopenOutput()) scheduleRetry(firstRetry);
}

void SdlModuleEngine::scheduleRetry(std::chrono::milliseconds delay) {
    retrying = true;
    retryDelay = delay;
    retryAt = clock.now() + delay;
}

bool SdlModuleEngine::silentOutput() const { return output && output->silent(); }

std::uint64_t SdlModuleEngine::renderedFrames() const { return mixer ? mixer->renderedFrames() : 0; }

bool SdlModuleEngine::stop() {
    if (!mixer) return false;
    mixer->setRunning(false);
    return true;
}

bool SdlModuleEngine::start() {
    if (!mixer) return false;
    mixer->setRunning(true);
    return true;
}

MusicHandle SdlModuleEngine::musicLoad(const std::uint8_t* data, std::size_t size) {
    return mixer ? mixer->load(data, size) : 0;
}

void SdlModuleEngine::musicFree(MusicHandle music) {
    if (mixer) mixer->unload(music);
}

void SdlModuleEngine::setVolume(MusicHandle music, float volume) {
    if (mixer) mixer->setVolume(music, volume);
}

void SdlModuleEngine::play(MusicHandle music) {
    if (mixer) mixer->play(music);
}

void SdlModuleEngine::pause(MusicHandle music) {
    if (mixer) mixer->pause(music);
}

void SdlModuleEngine::playAfter(MusicHandle music, MusicHandle next) {
    if (mixer) mixer->follow(music, next);
}

ChannelState SdlModuleEngine::state(MusicHandle music) {
    if (!mixer) return ChannelState::Stopped;
    return mixer->state(music);
}

std::uint32_t SdlModuleEngine::level(MusicHandle music) {
    if (!mixer) return static_cast<std::uint32_t>(output::unknown);
    return mixer->level(music);
}

std::uint64_t SdlModuleEngine::positionBytes(MusicHandle music) {
    if (!mixer) return output::unknown;
    return output::bytesFromFrames(mixer->positionFrames(music), mixer->rate());
}

std::uint64_t SdlModuleEngine::lengthBytes(MusicHandle music) {
    if (!mixer) return output::unknown;
    return output::bytesFromFrames(mixer->lengthFrames(music), mixer->rate());
}

void SdlModuleEngine::setPositionBytes(MusicHandle music, std::uint64_t bytes) {
    // Anything past the module is clamped by the mixer.
    if (mixer) mixer->seek(music, output::framesFromBytes(bytes, mixer->rate()));
}

std::unique_ptr<ModuleEngine> makeDefaultModuleEngine() { return std::make_unique<SdlModuleEngine>(); }
