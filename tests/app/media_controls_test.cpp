// The media controls on a private session bus, in this process: the player's own screen in a
// hidden offscreen window, the bus requests sent by a client connection of the test. Seek at and
// past the edges of the track and of 64-bit time; a flood of Next against the frame loop.
#include "app/app.h"
#include "app/media_controls.h"
#include "desktop/session_bus.h"
#include "platform/window.h"
#include "player/player_screen.h"
#include "support/gl_test_context.h"
#include "support/recording_engine.h"

#include <gtest/gtest.h>
#include <systemd/sd-bus.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

constexpr const char* busName = "org.mpris.MediaPlayer2.orvanta";
constexpr const char* objectPath = "/org/mpris/MediaPlayer2";
constexpr const char* playerInterface = "org.mpris.MediaPlayer2.Player";
constexpr std::uint64_t bytesPerSecond = 44100 * 4;

// A client connection to the bus at `address`; null when it cannot be made.
sd_bus* connectClient(const std::string& address) {
    sd_bus* client = nullptr;
    if (sd_bus_new(&client) < 0) return nullptr;
    if (sd_bus_set_address(client, address.c_str()) < 0 || sd_bus_set_bus_client(client, 1) < 0 ||
        sd_bus_start(client) < 0) {
        sd_bus_unref(client);
        return nullptr;
    }
    return client;
}

// Counts the answers to calls sent without waiting, and the errors among them.
struct Answers {
    std::atomic<long> replies{0};
    std::atomic<long> errors{0};

    static int onReply(sd_bus_message* reply, void* userdata, sd_bus_error*) {
        auto& self = *static_cast<Answers*>(userdata);
        if (sd_bus_message_is_method_error(reply, nullptr)) self.errors.fetch_add(1);
        self.replies.fetch_add(1);
        return 0;
    }
};

// Sends `method` of the player (with the arguments `append` adds) without waiting.
bool sendCall(sd_bus* client, Answers& answers, const char* method,
              const std::function<int(sd_bus_message*)>& append = nullptr) {
    sd_bus_message* call = nullptr;
    int r = sd_bus_message_new_method_call(client, &call, busName, objectPath, playerInterface, method);
    if (r >= 0 && append) r = append(call);
    // Far longer than the bus's default 25 s: a flood is answered in order, and a slow build (a
    // sanitizer's) may take longer than that to reach the last call.
    constexpr std::uint64_t answerWithinUs = 180'000'000;
    if (r >= 0) r = sd_bus_call_async(client, nullptr, call, Answers::onReply, &answers, answerWithinUs);
    sd_bus_message_unref(call);
    return r >= 0;
}

// Takes what has come in on the client, waiting at most `wait` for more.
void serveClient(sd_bus* client, std::chrono::microseconds wait) {
    while (sd_bus_process(client, nullptr) > 0) {
    }
    sd_bus_wait(client, static_cast<std::uint64_t>(wait.count()));
}

class MediaControlsOnBus : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(bus.ok()) << "dbus-daemon did not start";
        ASSERT_TRUE(context.ok());
        const std::string variable = bus.addressVariable();
        address = variable.substr(variable.find('=') + 1);
        setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
        appWindow = context.window().window;
        appRunning = true;
        appWindowShown = true;
    }
    void TearDown() override {
        stopMediaControls();
        appScreen = nullptr;
        appWindow = nullptr;
        appRunning = false;
    }

    void startOn(PlayerScreen& screen) {
        appScreen = &screen;
        startMediaControls();
    }

    // Polls the media controls and serves `client` until `done` holds or 20 s have passed.
    template <typename Done>
    bool pollUntil(sd_bus* client, Done&& done) {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            pollMediaControls();
            serveClient(client, 1ms);
        }
        return true;
    }

    // Until the player's name answers on the bus.
    bool waitForName(sd_bus* client, const std::function<void()>& poll) {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < deadline) {
            Answers ping;
            sd_bus_message* call = nullptr;
            if (sd_bus_message_new_method_call(client, &call, busName, objectPath, "org.freedesktop.DBus.Peer", "Ping") < 0)
                return false;
            sd_bus_call_async(client, nullptr, call, Answers::onReply, &ping, 0);
            sd_bus_message_unref(call);
            while (ping.replies == 0 && std::chrono::steady_clock::now() < deadline) {
                poll();
                serveClient(client, 1ms);
            }
            if (ping.replies > 0 && ping.errors == 0) return true;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }

    SessionBus bus;
    std::string address;
    GlTestContext context;
};

// Seek moves by an offset from where the track stands (65 s of 150 s here): one that lands past
// the end is Next, one that lands before the start is the start, whatever its size. SetPosition
// outside the track is ignored.
TEST_F(MediaControlsOnBus, SeekSaturatesAtTheEdgesOfTheTrackAndOfTime) {
    RecordingEngine::Shared engine;
    PlayerScreen screen(&context.window(), std::make_unique<RecordingEngine>(engine));
    startOn(screen);
    sd_bus* client = connectClient(address);
    ASSERT_TRUE(client);
    ASSERT_TRUE(waitForName(client, pollMediaControls));
    engine.lengthResult = 150 * bytesPerSecond;
    engine.positionResult = 65 * bytesPerSecond;

    constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t smallest = std::numeric_limits<std::int64_t>::min();
    constexpr std::int64_t second = 1'000'000;
    enum Outcome { seekTo, nextTrack, nothing };
    const struct {
        const char* method;
        std::int64_t us;
        Outcome outcome;
        double seconds;  // where a seekTo lands
    } cases[] = {
        {"Seek", 10 * second, seekTo, 75},
        {"Seek", -30 * second, seekTo, 35},
        {"Seek", -65 * second, seekTo, 0},
        {"Seek", -66 * second, seekTo, 0},
        {"Seek", smallest, seekTo, 0},
        {"Seek", smallest + 1, seekTo, 0},
        {"Seek", 85 * second, nextTrack, 0},
        {"Seek", 86 * second, nextTrack, 0},
        {"Seek", largest, nextTrack, 0},
        {"Seek", largest - 64 * second, nextTrack, 0},
        {"SetPosition", 100 * second, seekTo, 100},
        {"SetPosition", 150 * second, nextTrack, 0},
        {"SetPosition", 150 * second + 1, nothing, 0},
        {"SetPosition", largest, nothing, 0},
        {"SetPosition", -1, nothing, 0},
        {"SetPosition", smallest, nothing, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + std::to_string(c.us));
        screen.selectTrack(2);
        engine.calls.clear();
        Answers answers;
        ASSERT_TRUE(sendCall(client, answers, c.method, [&](sd_bus_message* call) {
            if (std::string(c.method) == "Seek") return sd_bus_message_append(call, "x", c.us);
            return sd_bus_message_append(call, "ox", "/orvanta/track/3", c.us);
        }));
        ASSERT_TRUE(pollUntil(client, [&] { return answers.replies > 0; }));
        EXPECT_EQ(answers.errors, 0);
        Outcome outcome = nothing;
        double landed = -1;
        for (const std::string& call : engine.calls) {
            if (call.rfind("seek ", 0) == 0) {
                outcome = seekTo;
                landed = std::stod(call.substr(call.rfind(' ') + 1)) / bytesPerSecond;
            }
            if (call.rfind("load ", 0) == 0) outcome = nextTrack;
        }
        EXPECT_EQ(outcome, c.outcome);
        if (c.outcome == seekTo) {
            EXPECT_NEAR(landed, c.seconds, 0.001);
        }
        EXPECT_EQ(screen.currentTrack(), c.outcome == nextTrack ? 3 : 2);
    }
    sd_bus_flush_close_unref(client);
}

// Some 20,000 Next requests sent at once, as fast as the bus takes them, while the frame loop
// runs: every one is answered and counted, the playlist ends where that many steps lead, and
// the window keeps drawing. Its pace during the flood is set against its pace just before, so
// that a machine too busy for 45 frames a second does not fail it: at least 30 a second, or a
// third of the pace before when that is lower (a frame that switches the module costs more than
// one that does not, the more so on a loaded machine; without the bound it drops to a twentieth).
TEST_F(MediaControlsOnBus, ANextFloodKeepsTheFramesComingAndSwitchesOncePerFrame) {
    PlayerScreen screen(&context.window());
    startOn(screen);
    constexpr long floodSize = 20'003;

    struct Figures {
        double framesBefore = 0, secondsBefore = 0, framesDuring = 0, secondsDuring = 0;
        long replies = 0, errors = 0;
        bool reachable = false;
    } figures;
    std::thread flood([&] {
        sd_bus* client = connectClient(address);
        figures.reachable = client && waitForName(client, [] {});
        if (figures.reachable) {
            auto measure = [](double& frames, double& seconds, const std::function<void()>& during) {
                const std::uint64_t firstFrame = platform::swapCount();
                const auto start = std::chrono::steady_clock::now();
                during();
                frames = static_cast<double>(platform::swapCount() - firstFrame);
                seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            };
            measure(figures.framesBefore, figures.secondsBefore, [] { std::this_thread::sleep_for(2s); });
            Answers answers;
            measure(figures.framesDuring, figures.secondsDuring, [&] {
                for (long i = 0; i < floodSize; ++i) sendCall(client, answers, "Next");
                const auto deadline = std::chrono::steady_clock::now() + 180s;
                while (answers.replies < floodSize && std::chrono::steady_clock::now() < deadline)
                    serveClient(client, 10ms);
            });
            figures.replies = answers.replies;
            figures.errors = answers.errors;
        }
        // The loop ends through the bus; without it the test overruns its time limit.
        sd_bus_message* call = nullptr;
        if (client && sd_bus_message_new_method_call(client, &call, busName, objectPath, "org.mpris.MediaPlayer2", "Quit") >= 0) {
            sd_bus_call(client, call, 10'000'000, nullptr, nullptr);
            sd_bus_message_unref(call);
        }
        if (client) sd_bus_flush_close_unref(client);
    });
    runFrameLoop();
    flood.join();

    ASSERT_TRUE(figures.reachable) << "the player's name never answered";
    EXPECT_EQ(figures.replies, floodSize);
    EXPECT_EQ(figures.errors, 0);
    EXPECT_EQ(screen.currentTrack(), floodSize % trackCount);
    const double before = figures.framesBefore / figures.secondsBefore;
    const double during = figures.framesDuring / figures.secondsDuring;
    std::printf("figure: %ld Next requests answered in %.2f s, %.1f frames/s during the flood, %.1f before\n",
                figures.replies, figures.secondsDuring, during, before);
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // A sanitizer makes loading a module many times dearer than drawing a frame: the pace says
    // nothing of the program there, and only the figures are printed.
#else
    EXPECT_GE(during, std::min(30.0, before / 3)) << "the flood held the frame loop up";
#endif
}

}  // namespace
