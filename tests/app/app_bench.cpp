// The whole program's cost, side by side with a bare SDL2 + OpenGL program that draws the same
// frame the naive way (naive_frame). Pairs of runs alternate: the real program (the real entry,
// window, player and frame loop with the product's assets), then the bare one, each in a process
// of its own for the same time. Prints each run's figures and, over the pairs, the median and
// the spread of the ratios real / bare: CPU a frame, frames a second, start to first frame,
// peak memory. With --scale both draw their window at that desktop scale (the real program told
// through ORVANTA_SCALE, the bare one drawing the 2× images over a window as large). With
// --minimised or --paused the real program is minimised, or paused with the pointer still,
// after its first frame and only its own CPU share is reported. Without a DISPLAY both draw on
// SDL's offscreen driver; the real program's sound goes to SDL's dummy driver unless
// SDL_AUDIODRIVER says otherwise.
// Usage: app_bench [--scale S] [seconds a run] [pairs] | app_bench [--scale S] --minimised|--paused [seconds]
#include "app/app.h"
#include "bench_report.h"
#include "platform/window.h"

#include <SDL.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

// ---- one run of the real program, in this process ----

// What the real program is made to do after its first frame.
enum class Then { play, minimise, pause };

struct RealRun {
    FrameMeter meter;
    Then then = Then::play;
    double cpuAtChange = -1.0;
    std::int64_t changedAtNs = 0;
    std::uint64_t framesAtChange = 0;
};

void onSwap(void* user) {
    auto* run = static_cast<RealRun*>(user);
    run->meter.presented();
    if (run->then == Then::play || run->cpuAtChange >= 0.0) return;
    run->cpuAtChange = processCpuSeconds();
    run->changedAtNs = steadyNs();
    run->framesAtChange = run->meter.frames;
    if (run->then == Then::minimise) {
        platform::minimizeWindow(appWindow);
        return;
    }
    // The space bar, as a hand would press it.
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.scancode = SDL_SCANCODE_SPACE;
    key.key.keysym.sym = SDLK_SPACE;
    key.key.windowID = SDL_GetWindowID(appWindow);
    SDL_PushEvent(&key);
}

Uint32 quitLater(Uint32, void*) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    return 0;
}

int runReal(double seconds, Then then) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    RealRun run;
    run.then = then;
    platform::setBeforeSwapHook(onSwap, &run);
    if (SDL_AddTimer(static_cast<Uint32>(seconds * 1000), quitLater, nullptr) == 0) {
        std::fprintf(stderr, "app_bench: no timer: %s\n", SDL_GetError());
        return 1;
    }
    const int code = runApp();
    if (then != Then::play) {
        const double wall = static_cast<double>(steadyNs() - run.changedAtNs) / 1e9;
        const double cpu = processCpuSeconds() - run.cpuAtChange;
        std::printf("%s: %.2f s of CPU in %.1f s, %.2f%% of a core; %llu frames drawn since\n",
                    then == Then::minimise ? "minimised" : "paused", cpu, wall, cpu * 100.0 / wall,
                    static_cast<unsigned long long>(run.meter.frames - run.framesAtChange));
        return code;
    }
    run.meter.print();
    return code;
}

// ---- the comparison, in the parent ----

struct Measured {
    BenchFigures figures;
    double startMs = 0.0;  // from the spawn to the first frame
    double cpuMsAFrame() const { return figures.cpuSeconds * 1000.0 / static_cast<double>(figures.frames); }
    double framesASecond() const { return static_cast<double>(figures.frames) / figures.wallSeconds; }
};

std::optional<Measured> spawnAndMeasure(const std::vector<std::string>& argv) {
    int out[2];
    if (pipe(out) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const std::int64_t spawned = steadyNs();
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (failed != 0) {
        close(out[0]);
        std::fprintf(stderr, "app_bench: cannot start %s: %s\n", args[0], std::strerror(failed));
        return std::nullopt;
    }
    std::string text;
    char buffer[512];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    Measured m;
    long long first = 0;
    unsigned long long frames = 0;
    const auto at = text.find("figures ");
    if (at == std::string::npos ||
        std::sscanf(text.c_str() + at, "figures %lld %llu %lf %lf %ld", &first, &frames, &m.figures.cpuSeconds,
                    &m.figures.wallSeconds, &m.figures.peakKiB) != 5 ||
        frames == 0) {
        std::fprintf(stderr, "app_bench: %s printed no figures (status %d)\n", args[0], status);
        return std::nullopt;
    }
    m.figures.firstFrameNs = first;
    m.figures.frames = frames;
    m.startMs = static_cast<double>(first - spawned) / 1e6;
    return m;
}

void printRun(const char* name, const Measured& m) {
    std::printf("  %-5s cpu %.2f ms a frame, %.1f frames a second (%.0f%% of a core), first frame %.0f ms, peak %ld KiB\n",
                name, m.cpuMsAFrame(), m.framesASecond(), m.cpuMsAFrame() * m.framesASecond() / 10.0, m.startMs,
                m.figures.peakKiB);
}

void printRatio(const char* what, std::vector<double> ratios) {
    std::sort(ratios.begin(), ratios.end());
    const std::size_t n = ratios.size();
    const double median = n % 2 ? ratios[n / 2] : (ratios[n / 2 - 1] + ratios[n / 2]) / 2.0;
    std::printf("%-22s median %.2f×, spread %.2f×..%.2f×\n", what, median, ratios.front(), ratios.back());
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string scale = "1";
    if (args.size() > 1 && args[0] == "--scale") {
        scale = args[1];
        // The real program takes it from its environment, in this process and in those it spawns.
        setenv("ORVANTA_SCALE", scale.c_str(), 1);
        args.erase(args.begin(), args.begin() + 2);
    }
    const auto secondsOr = [&](double otherwise) { return args.size() > 1 ? std::atof(args[1].c_str()) : otherwise; };
    if (args.size() > 1 && args[0] == "--run") return runReal(secondsOr(10.0), Then::play);
    if (!args.empty() && args[0] == "--minimised") return runReal(secondsOr(10.0), Then::minimise);
    if (!args.empty() && args[0] == "--paused") return runReal(secondsOr(10.0), Then::pause);

    const std::string seconds = !args.empty() ? args[0] : "10";
    const int pairs = args.size() > 1 ? std::max(1, std::atoi(args[1].c_str())) : 5;
    std::printf("at scale %s\n", scale.c_str());
    std::vector<double> cpu, rate, start, memory;
    for (int pair = 1; pair <= pairs; ++pair) {
        const auto real = spawnAndMeasure({"/proc/self/exe", "--run", seconds});
        const auto bare = spawnAndMeasure({ORVANTA_NAIVE_FRAME, seconds, scale});
        if (!real || !bare) return 1;
        std::printf("pair %d\n", pair);
        printRun("real", *real);
        printRun("bare", *bare);
        cpu.push_back(real->cpuMsAFrame() / bare->cpuMsAFrame());
        rate.push_back(real->framesASecond() / bare->framesASecond());
        start.push_back(real->startMs / bare->startMs);
        memory.push_back(static_cast<double>(real->figures.peakKiB) / static_cast<double>(bare->figures.peakKiB));
    }
    std::printf("real / bare over %d pairs:\n", pairs);
    printRatio("cpu a frame", cpu);
    printRatio("frames a second", rate);
    printRatio("start to first frame", start);
    printRatio("peak memory", memory);
    return 0;
}
