// The whole program's cost: the real entry, window, player and frame loop with the product's
// assets, run for a fixed time and then asked to quit. Prints the time from the start to the
// first presented frame, the frame rate, and the process's CPU time per frame and per second.
// Without a DISPLAY it draws on SDL's offscreen driver; sound goes to SDL's dummy driver unless
// SDL_AUDIODRIVER says otherwise.
// Usage: app_bench [seconds]
#include "app/app.h"
#include "platform/window.h"

// The entry is main itself, on Windows too (no SDL_main).
#define SDL_MAIN_HANDLED
#include <SDL.h>

#ifdef _WIN32
#include <windows.h>
#include <psapi.h>
#else
#include <sys/resource.h>
#endif

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

using Clock = std::chrono::steady_clock;

struct Probe {
    Clock::time_point started;
    std::optional<Clock::time_point> firstFrame;
};

void onSwap(void* user) {
    auto* probe = static_cast<Probe*>(user);
    if (!probe->firstFrame) probe->firstFrame = Clock::now();
}

Uint32 quitLater(Uint32, void*) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    return 0;
}

double cpuSeconds() {
#ifdef _WIN32
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0.0;
    // FILETIME counts 100 ns steps.
    auto seconds = [](const FILETIME& t) {
        return static_cast<double>(static_cast<ULONGLONG>(t.dwHighDateTime) << 32 | t.dwLowDateTime) / 1e7;
    };
    return seconds(kernel) + seconds(user);
#else
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
#endif
}

long peakResidentKiB() {
#ifdef _WIN32
    PROCESS_MEMORY_COUNTERS counters{};
    if (!K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
    return static_cast<long>(counters.PeakWorkingSetSize / 1024);
#else
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
#endif
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
#ifndef _WIN32
    if (!std::getenv("DISPLAY")) SDL_setenv("SDL_VIDEODRIVER", "offscreen", 0);
#endif
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 0);

    Probe probe{Clock::now(), std::nullopt};
    platform::setBeforeSwapHook(onSwap, &probe);
    if (SDL_AddTimer(static_cast<Uint32>(seconds * 1000), quitLater, nullptr) == 0) {
        std::fprintf(stderr, "app_bench: no timer: %s\n", SDL_GetError());
        return 1;
    }
    const double cpuBefore = cpuSeconds();
    const int code = runApp();
    const double wall = std::chrono::duration<double>(Clock::now() - probe.started).count();
    const double cpu = cpuSeconds() - cpuBefore;
    const auto frames = platform::swapCount();
    if (!probe.firstFrame || frames == 0) {
        std::fprintf(stderr, "app_bench: no frame was drawn (exit code %d)\n", code);
        return 1;
    }
    const double startup = std::chrono::duration<double, std::milli>(*probe.firstFrame - probe.started).count();
    std::printf("start to first frame: %.0f ms\n", startup);
    std::printf("frames: %llu in %.1f s (%.1f a second)\n", static_cast<unsigned long long>(frames), wall,
                static_cast<double>(frames) / wall);
    std::printf("cpu: %.2f ms a frame, %.0f%% of a core (all threads; start-up and sound included)\n",
                cpu * 1000.0 / static_cast<double>(frames), cpu * 100.0 / wall);
    std::printf("peak resident memory: %ld KiB\n", peakResidentKiB());
    return code;
}
