// Figures for the module engine: its render throughput (decoder thread and mixing together)
// against bare libopenmpt on the same module, how long a module takes to load and to seek, and
// how long after play() the new track's first sample reaches the device's buffer (SDL's disk
// driver at real-time pace).
#include "audio/audio_output.h"
#include "audio/module_mixer.h"
#include "test_module.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <libopenmpt/libopenmpt.hpp>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int rate = 44100;
constexpr std::size_t callbackFrames = 1024;

// The module every benchmark but the latency one plays.
std::vector<std::uint8_t> benchSong;

// About a minute of three busy channels: a note on every channel on every row.
std::vector<std::uint8_t> busySong() {
    TestModuleSpec spec;
    spec.patterns = 8;
    spec.wave = TestModuleSpec::Wave::Square;
    const int bass[] = {36, 43, 41, 38};
    const int tune[] = {60, 64, 67, 72, 71, 67, 64, 62};
    for (int row = 0; row < spec.patterns * spec.rowsPerPattern; ++row) {
        spec.notes.push_back({row, 0, bass[(row / 8) % 4], 56});
        spec.notes.push_back({row, 1, tune[row % 8], 40});
        spec.notes.push_back({row, 2, tune[(row + 3) % 8] + 12, 24});
    }
    return makeTestModule(spec);
}

void BareLibopenmptRender(benchmark::State& state) {
    std::ostringstream log;
    openmpt::module module(benchSong.data(), benchSong.size(), log,
                           {{"seek.sync_samples", "1"}, {"play.at_end", "stop"}});
    module.set_render_param(openmpt::module::RENDER_INTERPOLATIONFILTER_LENGTH, 8);
    std::vector<float> buffer(callbackFrames * 2);
    for (auto _ : state) {
        if (module.read_interleaved_stereo(rate, callbackFrames, buffer.data()) < callbackFrames)
            module.set_position_seconds(0.0);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * callbackFrames));
}

void EngineRender(benchmark::State& state) {
    ModuleMixer mixer(rate);
    const MusicHandle h = mixer.load(benchSong.data(), benchSong.size());
    mixer.play(h);
    const std::uint64_t length = mixer.lengthFrames(h);
    std::uint64_t rendered = 0;
    std::vector<std::int16_t> buffer(callbackFrames * 2);
    for (auto _ : state) {
        // Faster than real time the output would outrun the decoder thread: each buffer waits
        // for it, so the figure is of decoding and mixing together.
        if (!mixer.awaitDecoded(std::chrono::seconds(5))) {
            state.SkipWithError("the decoder stalled");
            break;
        }
        mixer.render(buffer.data(), callbackFrames, 0);
        rendered += callbackFrames;
        if (rendered + 2 * callbackFrames > length) {
            mixer.seek(h, 0);
            rendered = 0;
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * callbackFrames));
}

void BareLibopenmptLoad(benchmark::State& state) {
    for (auto _ : state) {
        std::ostringstream log;
        openmpt::module module(benchSong.data(), benchSong.size(), log);
        benchmark::DoNotOptimize(module.get_duration_seconds());
    }
}

void EngineLoad(benchmark::State& state) {
    ModuleMixer mixer(rate);
    for (auto _ : state) {
        const MusicHandle h = mixer.load(benchSong.data(), benchSong.size());
        mixer.unload(h);
    }
}

void EngineSeek(benchmark::State& state) {
    ModuleMixer mixer(rate);
    const MusicHandle h = mixer.load(benchSong.data(), benchSong.size());
    mixer.play(h);
    std::mt19937_64 random(1);
    const std::uint64_t length = mixer.lengthFrames(h);
    for (auto _ : state) mixer.seek(h, random() % length);
}

// The engine's device path with a probe in it: SDL's disk driver at real-time pace calls back
// for buffers of the engine's size, the mixer fills them, and the probe notes when the first
// buffer with sound leaves the callback.
class ProbedDevice {
public:
    explicit ProbedDevice(ModuleMixer& m) : mixer(m) {
        SDL_AudioSpec want{};
        want.freq = rate;
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = static_cast<Uint16>(deviceBufferFrames(rate));
        want.callback = &ProbedDevice::fill;
        want.userdata = this;
        device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
        if (device != 0) SDL_PauseAudioDevice(device, 0);
    }
    ~ProbedDevice() {
        if (device != 0) SDL_CloseAudioDevice(device);
    }
    bool ok() const { return device != 0; }
    void arm() {
        heardAt.store(0);
        armed.store(true);
    }
    // steady_clock ticks of the first buffer with sound since arm(); 0 while there is none.
    std::int64_t soundAt() const { return heardAt.load(); }

private:
    static void SDLCALL fill(void* self, Uint8* stream, int len) {
        auto* probe = static_cast<ProbedDevice*>(self);
        auto* out = reinterpret_cast<std::int16_t*>(stream);
        const auto frames = static_cast<std::size_t>(len) / 4;
        probe->mixer.render(out, frames, frames);
        if (!probe->armed.load()) return;
        for (std::size_t i = 0; i < frames * 2; ++i) {
            if (out[i] == 0) continue;
            probe->heardAt.store(std::chrono::steady_clock::now().time_since_epoch().count());
            probe->armed.store(false);
            return;
        }
    }

    ModuleMixer& mixer;
    SDL_AudioDeviceID device = 0;
    std::atomic<bool> armed{false};
    std::atomic<std::int64_t> heardAt{0};
};

void EnginePlayToFirstSample(benchmark::State& state) {
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    ::unsetenv("SDL_DISKAUDIODELAY");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        state.SkipWithError("SDL's disk audio driver is missing");
        return;
    }
    {
        ModuleMixer mixer(rate);
        ProbedDevice device(mixer);
        const auto song = makeTestModule(sustainedTone(1));
        std::mt19937 random(3);
        MusicHandle h = 0;
        for (auto _ : state) {
            if (!device.ok()) {
                state.SkipWithError("the disk audio driver did not open");
                break;
            }
            // Silence first, then a track change the way the track player makes it, at a random
            // point of the device's period.
            mixer.unload(h);
            std::this_thread::sleep_for(std::chrono::microseconds(60000 + random() % 25000));
            mixer.setRunning(false);
            h = mixer.load(song.data(), song.size());
            mixer.setRunning(true);
            mixer.setVolume(h, 1.0f);
            device.arm();
            const auto began = std::chrono::steady_clock::now();
            mixer.play(h);
            while (device.soundAt() == 0) std::this_thread::sleep_for(std::chrono::microseconds(100));
            const std::chrono::steady_clock::time_point heard{std::chrono::steady_clock::duration{device.soundAt()}};
            state.SetIterationTime(std::chrono::duration<double>(heard - began).count());
        }
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Prints, after the usual table, the engine's throughput as a share of bare libopenmpt's.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // With repetitions, the mean stands for the benchmark.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "mean") continue;
            const auto it = run.counters.find("items_per_second");
            if (it != run.counters.end()) itemsPerSecond[run.run_name.function_name] = it->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const auto bare = itemsPerSecond.find("BareLibopenmptRender");
        const auto engine = itemsPerSecond.find("EngineRender");
        if (bare == itemsPerSecond.end() || engine == itemsPerSecond.end()) return;
        std::printf("engine render throughput / bare libopenmpt: %.3f (%.0f vs %.0f frames/s, %.0fx real time)\n",
                    engine->second / bare->second, engine->second, bare->second, engine->second / rate);
    }

private:
    std::map<std::string, double> itemsPerSecond;
};

}  // namespace

BENCHMARK(BareLibopenmptRender)->UseRealTime();
BENCHMARK(EngineRender)->UseRealTime();
BENCHMARK(BareLibopenmptLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(EngineLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(EngineSeek)->Unit(benchmark::kMicrosecond);
BENCHMARK(EnginePlayToFirstSample)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);

// orvanta_audio_bench [benchmark options] [module file]: without a file, a generated busy song.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (argc > 2) return benchmark::ReportUnrecognizedArguments(argc, argv) ? 1 : 0;
    if (argc == 2) {
        std::ifstream in(argv[1], std::ios::binary);
        benchSong.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (benchSong.empty()) {
            std::fprintf(stderr, "orvanta_audio_bench: cannot read %s\n", argv[1]);
            return 1;
        }
    } else {
        benchSong = busySong();
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
