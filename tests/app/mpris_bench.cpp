// What the media controls cost the frame loop: the thread CPU time of one poll on a real session
// bus, with nothing to do, with a change to announce every frame, and with a client's request to
// answer every frame. Frames are 2 ms apart so that the bus daemon has passed each request on.
// Usage: dbus-run-session -- mpris_bench [frames]
#include "platform/mpris.h"

#include <systemd/sd-bus.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>

namespace {

constexpr const char* benchName = "orvantabench";

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// A player whose state the bench sets; requests only change the volume.
class BenchPlayer final : public platform::MediaPlayer {
public:
    BenchPlayer() {
        state.playing = true;
        state.title = "Bench";
        state.lengthUs = 150'000'000;
        state.volume = 0.5;
    }
    platform::MediaStatus status() override { return state; }
    void play() override {}
    void pause() override {}
    void playPause() override {}
    void next() override {}
    void previous() override {}
    void seek(std::int64_t) override {}
    void setVolume(double volume) override { state.volume = volume; }
    void quit() override {}
    void raise() override {}

    platform::MediaStatus state;
};

int countReply(sd_bus_message* reply, void* userdata, sd_bus_error*) {
    if (!sd_bus_message_is_method_error(reply, nullptr)) ++*static_cast<int*>(userdata);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 2000;
    if (frames <= 0 || !std::getenv("DBUS_SESSION_BUS_ADDRESS")) {
        std::fprintf(stderr, "usage: dbus-run-session -- mpris_bench [frames > 0]\n");
        return 1;
    }
    BenchPlayer player;
    auto controls = platform::connectMediaControls({benchName, "Orvanta bench", "orvanta"}, player);
    if (!controls) return 1;
    sd_bus* client = nullptr;
    if (sd_bus_open_user(&client) < 0) {
        std::fprintf(stderr, "mpris_bench: no client connection\n");
        return 1;
    }
    const std::string destination = std::string("org.mpris.MediaPlayer2.") + benchName;
    // The name is granted within the first polls.
    for (int i = 0; i < 100; ++i) {
        controls->poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }

    int answered = 0;
    const auto measure = [&](const char* what, const std::function<void(int)>& beforeFrame) {
        answered = 0;
        double spent = 0.0;
        for (int f = 0; f < frames; ++f) {
            beforeFrame(f);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            const double start = threadSeconds();
            controls->poll();
            spent += threadSeconds() - start;
            while (sd_bus_process(client, nullptr) > 0) {
            }
        }
        std::printf("%-44s %7.2f us a frame", what, spent * 1e6 / frames);
        if (answered > 0) std::printf(" (%d of %d requests answered)", answered, frames);
        std::printf("\n");
    };

    std::printf("poll, thread CPU time over %d frames:\n", frames);
    measure("nothing to do", [](int) {});
    measure("a volume change to announce", [&](int f) { player.state.volume = f % 2 ? 0.4 : 0.6; });
    measure("a client reading Position", [&](int) {
        sd_bus_call_method_async(client, nullptr, destination.c_str(), "/org/mpris/MediaPlayer2",
                                 "org.freedesktop.DBus.Properties", "Get", countReply, &answered, "ss",
                                 "org.mpris.MediaPlayer2.Player", "Position");
        sd_bus_flush(client);
    });
    measure("a client reading Metadata", [&](int) {
        sd_bus_call_method_async(client, nullptr, destination.c_str(), "/org/mpris/MediaPlayer2",
                                 "org.freedesktop.DBus.Properties", "Get", countReply, &answered, "ss",
                                 "org.mpris.MediaPlayer2.Player", "Metadata");
        sd_bus_flush(client);
    });
    controls.reset();
    sd_bus_flush_close_unref(client);
    return 0;
}
