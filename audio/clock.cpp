/*
 * Reads the standard steady clock in nanoseconds through one stateless object that callers of
 * steadyClock share.
 */
#include "audio/clock.h"

namespace {

class SteadyClock final : public Clock {
public:
    std::chrono::nanoseconds now() const override {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch());
    }
};

const SteadyClock steady;

}  // namespace

const Clock& steadyClock() { return steady; }
