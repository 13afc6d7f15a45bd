#pragma once
// A clock that stands still until the test moves it, for the audio code's time input.
#include "audio/clock.h"

#include <atomic>
#include <chrono>
#include <cstdint>

class SteppedClock final : public Clock {
public:
    std::chrono::nanoseconds now() const override { return std::chrono::nanoseconds(ticks.load()); }
    void advance(std::chrono::nanoseconds step) { ticks.fetch_add(step.count()); }
    double seconds() const { return static_cast<double>(ticks.load()) / 1e9; }

private:
    std::atomic<std::int64_t> ticks{0};
};
