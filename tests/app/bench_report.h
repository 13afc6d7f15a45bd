#pragma once
// The one line a benchmarked program prints on standard output when it ends, read back by
// app_bench: when its first frame was presented (steady clock, the same in every process of the
// machine), how many frames it presented, and the CPU time and wall time from that frame to the
// end, with its peak resident memory.
#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <cstdio>

struct BenchFigures {
    std::int64_t firstFrameNs = 0;  // steady clock
    std::uint64_t frames = 0;       // presented after the first
    double cpuSeconds = 0.0;        // all threads, from the first frame to the end
    double wallSeconds = 0.0;       // from the first frame to the end
    long peakKiB = 0;
};

inline double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

inline std::int64_t steadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Counts presented frames; the first one starts the measurement.
struct FrameMeter {
    std::int64_t firstNs = 0;
    double cpuAtFirst = 0.0;
    std::uint64_t frames = 0;

    void presented() {
        if (firstNs == 0) {
            firstNs = steadyNs();
            cpuAtFirst = processCpuSeconds();
            return;
        }
        ++frames;
    }
    void print() const {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("figures %lld %llu %.6f %.6f %ld\n", static_cast<long long>(firstNs),
                    static_cast<unsigned long long>(frames), processCpuSeconds() - cpuAtFirst,
                    static_cast<double>(steadyNs() - firstNs) / 1e9, usage.ru_maxrss);
        std::fflush(stdout);
    }
};
