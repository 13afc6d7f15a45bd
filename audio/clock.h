#pragma once
// Where the audio code reads the time: the mixer (to place the listener between two output
// calls), the silent clock (its pace) and the engine (when to retry a lost device). The product
// reads the steady clock; tests hand in a clock they step by hand.
//
// Thread contract: now() may be called from any thread at any time, and never goes backwards.
#include <chrono>

class Clock {
public:
    virtual ~Clock() = default;
    // Time since an arbitrary origin fixed for the clock's life.
    virtual std::chrono::nanoseconds now() const = 0;
};

// The process's monotonic clock; lives as long as the process.
const Clock& steadyClock();
