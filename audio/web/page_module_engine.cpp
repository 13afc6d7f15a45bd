// The module engine of a web page. The page's main thread mixes nothing: the mixer (libopenmpt
// and ModuleMixer) runs on the audio thread in an AudioWorklet (mixer_processor.js), and this
// engine only passes commands to it and answers queries from what it reports about the moment
// being heard (page_audio.js). Handles are given out here, at once; a module's length is known
// once a mixer has loaded it (0 until then): before the listener's first gesture one of its own
// in a Worker, then the audio thread's. Nothing is heard, and nothing moves, before allowSound().
#include "audio/web/page_sound.h"

#include "audio/module_engine.h"
#include "core/output_format.h"
#include "platform/page.h"

#include <emscripten.h>

#include <memory>
#include <vector>

namespace {

// What page_audio.js reports as gone wrong.
enum Failure : int { noFailure = 0, noWorklet, notLoaded, failedOnAudioThread };

void sayFailure(int failure) {
    switch (failure) {
    case noWorklet:
        platform::showPageNotice("This browser has no AudioWorklet, which the page needs to play its music "
                                 "without stutters. The picture runs without sound.",
                                 "No sound");
        break;
    case notLoaded:
        platform::showPageNotice("The music's player for the audio thread did not load. Reload the page to try again.",
                                 "No sound");
        break;
    case failedOnAudioThread:
        platform::showPageNotice("The music's player on the audio thread failed. Reload the page to hear it again.",
                                 "No sound");
        break;
    default: break;
    }
}

class PageModuleEngine final : public ModuleEngine {
public:
    bool init(int) override {
        ready = true;
        const bool opened = EM_ASM_INT({ return Module.pageAudio.open() ? 1 : 0; }) != 0;
        sayFailure(EM_ASM_INT({ return Module.pageAudio.takeFailure(); }));
        return opened;
    }
    void free() override {
        for (MusicHandle music : loaded) EM_ASM({ Module.pageAudio.unload($0); }, music);
        loaded.clear();
    }
    bool stop() override {
        if (!ready) return false;
        EM_ASM({ Module.pageAudio.running(false); });
        return true;
    }
    bool start() override {
        if (!ready) return false;
        EM_ASM({ Module.pageAudio.running(true); });
        return true;
    }
    MusicHandle musicLoad(const std::uint8_t* data, std::size_t size) override {
        if (!ready || data == nullptr || size == 0) return 0;
        const auto music = static_cast<MusicHandle>(
            EM_ASM_INT({ return Module.pageAudio.load(HEAPU8.slice($0, $0 + $1)); }, data, size));
        loaded.push_back(music);
        return music;
    }
    void musicFree(MusicHandle music) override {
        std::erase(loaded, music);
        EM_ASM({ Module.pageAudio.unload($0); }, music);
    }
    void setVolume(MusicHandle music, float volume) override {
        const float clamped = volume >= 0.0f ? (volume < 1.0f ? volume : 1.0f) : 0.0f;  // NaN becomes 0
        EM_ASM({ Module.pageAudio.volume($0, $1); }, music, clamped);
    }
    void play(MusicHandle music) override { EM_ASM({ Module.pageAudio.play($0); }, music); }
    void pause(MusicHandle music) override { EM_ASM({ Module.pageAudio.pause($0); }, music); }
    void playAfter(MusicHandle music, MusicHandle next) override {
        EM_ASM({ Module.pageAudio.follow($0, $1); }, music, next);
    }
    ChannelState state(MusicHandle music) override {
        return static_cast<ChannelState>(EM_ASM_INT({ return Module.pageAudio.state($0); }, music));
    }
    std::uint32_t level(MusicHandle music) override {
        const double level = EM_ASM_DOUBLE({ return Module.pageAudio.level($0); }, music);
        return level < 0.0 ? static_cast<std::uint32_t>(output::unknown) : static_cast<std::uint32_t>(level);
    }
    std::uint64_t positionBytes(MusicHandle music) override {
        return bytes(EM_ASM_DOUBLE({ return Module.pageAudio.position($0); }, music));
    }
    std::uint64_t lengthBytes(MusicHandle music) override {
        return bytes(EM_ASM_DOUBLE({ return Module.pageAudio.length($0); }, music));
    }
    void setPositionBytes(MusicHandle music, std::uint64_t position) override {
        const std::uint64_t frames = output::framesFromBytes(position, rate());
        EM_ASM({ Module.pageAudio.seek($0, $1); }, music, static_cast<double>(frames));
    }
    void superviseOutput() override {
        EM_ASM({ Module.pageAudio.pump(); });
        sayFailure(EM_ASM_INT({ return Module.pageAudio.takeFailure(); }));
    }

private:
    static int rate() { return EM_ASM_INT({ return Module.pageAudio.rate(); }); }
    // Frames at the context's rate as bytes of the output format; a negative count is unknown.
    static std::uint64_t bytes(double frames) {
        if (frames < 0.0) return output::unknown;
        return output::bytesFromFrames(static_cast<std::uint64_t>(frames), rate());
    }

    bool ready = false;
    std::vector<MusicHandle> loaded;
};

}  // namespace

std::unique_ptr<ModuleEngine> makeDefaultModuleEngine() { return std::make_unique<PageModuleEngine>(); }

void allowSound() { EM_ASM({ Module.pageAudio.allow(); }); }
