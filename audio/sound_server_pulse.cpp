/*
 * Asks a running PulseAudio server for its default sink and source over a private main loop,
 * turned on the calling thread until the reply, a failure or the deadline. The reply callback
 * fills a Probe on the caller's stack, which is read once everything is torn down. Without a reply
 * the result is false.
 */
#include "audio/sound_server.h"

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>

#include <cstdint>

namespace {

struct Probe {
    bool answered = false;
    bool lacksDevices = false;
};

// Runs inside pa_mainloop_dispatch; a null `info`, libpulse's sign of a failed query, counts as
// lacking devices.
void takeServerInfo(pa_context*, const pa_server_info* info, void* user) {
    auto& probe = *static_cast<Probe*>(user);
    probe.answered = true;
    probe.lacksDevices = !info || !info->default_sink_name || !info->default_source_name;
}

}  // namespace

bool soundServerLacksDevices(std::chrono::milliseconds limit) {
    using Steady = std::chrono::steady_clock;
    const auto deadline = Steady::now() + limit;
    pa_mainloop* loop = pa_mainloop_new();
    if (!loop) return false;
    pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "Orvanta");
    Probe probe;
    pa_operation* request = nullptr;
    if (context && pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) == 0) {
        // Each pass waits for the server only as long as the deadline leaves.
        while (!probe.answered) {
            const pa_context_state_t state = pa_context_get_state(context);
            if (!PA_CONTEXT_IS_GOOD(state)) break;
            if (state == PA_CONTEXT_READY && !request) {
                request = pa_context_get_server_info(context, takeServerInfo, &probe);
                if (!request) break;
            }
            const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Steady::now());
            // A negative timeout would make the poll wait without limit; 400 ms into a 1000 ms
            // limit, 600000 microseconds are left.
            if (left.count() <= 0) break;
            if (pa_mainloop_prepare(loop, static_cast<int>(left.count())) < 0 || pa_mainloop_poll(loop) < 0 ||
                pa_mainloop_dispatch(loop) < 0)
                break;
        }
    }
    if (request) {
        // After a timeout the reply may still be pending; cancelling drops the callback that
        // points at `probe`.
        pa_operation_cancel(request);
        pa_operation_unref(request);
    }
    if (context) {
        pa_context_disconnect(context);
        pa_context_unref(context);
    }
    pa_mainloop_free(loop);
    return probe.answered && probe.lacksDevices;
}
