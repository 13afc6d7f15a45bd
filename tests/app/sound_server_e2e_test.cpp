// The real executable on a private X display, playing through a private PulseAudio daemon with
// SDL's pulseaudio driver, while the test kills, stalls and restarts the daemon and swaps its
// sinks. What is heard is recorded from the sink's monitor with parec and compared with the
// first track rendered directly; the picture and the controls are read back from the screen.
#include "desktop/app_run.h"
#include "desktop/music_reference.h"
#include "desktop/sound_server.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr long rate = 44100;
// A block whose peak reaches this is sound; the first track never stays below it for long.
constexpr int audible = 300;
constexpr std::size_t block = 1024;
// How long the sound may take to come back once the server or a sink is there again.
constexpr double returnSeconds = 3.0;
// How long the server or the sink stays away.
constexpr double outageSeconds = 9.0;
// What the first track is compared with: its first minute.
constexpr double referenceSeconds = 60.0;

double secondsBetween(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// The first frame from `from` on that starts a block reaching `audible`; nothing when none does.
std::optional<std::size_t> firstAudible(const StereoCapture& sound, std::size_t from) {
    for (std::size_t at = from; at + block <= sound.frames(); at += block / 4)
        if (std::max(sound.peak(at, block, 0), sound.peak(at, block, 1)) >= audible) return at;
    return std::nullopt;
}

// A parec recording and the moment its first frame was recorded, which ties its frames to the
// wall clock. parec may take a while to start on a loaded machine, so that moment is taken from
// the first frames that arrive.
struct Recording {
    Recording(SoundServer& server, const std::string& sink, const std::string& name) : file(server, sink, name) {
        if (file.waitForFrames(1, 20s)) {
            const auto frames = static_cast<long>(file.frames());
            startedAt = Clock::now() - std::chrono::microseconds(frames * 1000000 / rate);
        }
    }
    SinkRecording file;
    Clock::time_point startedAt = Clock::now();

    // Waits until a block of sound has arrived from `from` on, within `limit`.
    std::optional<std::size_t> waitForSound(std::size_t from, std::chrono::milliseconds limit) const {
        const auto deadline = Clock::now() + limit;
        for (;;) {
            if (auto at = firstAudible(file.capture(), from)) return at;
            if (Clock::now() >= deadline) return std::nullopt;
            waitMilliseconds(100);
        }
    }
};

class OrvantaOnSoundServer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(desktop.ok()) << desktop.failure();
        reference = trackReference(0, 0.0, referenceSeconds);
        ASSERT_FALSE(reference.empty());
    }

    // Starts the program with SDL's pulseaudio driver on the server's socket.
    void launchProgram() {
        AppRun::Options options;
        options.captureAudio = false;
        options.setEnv = server.clientEnvironment();
        options.setEnv.push_back("SDL_AUDIODRIVER=pulseaudio");
        run = std::make_unique<AppRun>(&desktop, ORVANTA_EXECUTABLE, options);
        ASSERT_TRUE(run->process.started());
    }

    // launchProgram, and waits for the window.
    void startProgram() {
        ASSERT_NO_FATAL_FAILURE(launchProgram());
        ASSERT_TRUE(run->waitForMainWindow(30s)) << "no window; standard error:\n" << run->errorOutput();
    }

    // The first track's start heard on `recording` sets trackStartedAt, the wall time of its
    // first frame. The sound is the music at the player's half gain, neither silent nor clipped.
    void hearTheFirstTrack(const Recording& recording) {
        const auto first = recording.waitForSound(0, 30s);
        ASSERT_TRUE(first) << "nothing was heard; standard error:\n" << run->errorOutput();
        ASSERT_TRUE(recording.file.waitForFrames(*first + 5 * rate, 30s));
        const StereoCapture sound = recording.file.capture();
        const std::vector<float> mono = monoOf(sound);
        const Alignment start = alignReference(mono, reference, 0, static_cast<long>(*first) + rate);
        ASSERT_GT(start.correlation, 0.9) << "what is heard is not the first track";
        trackStartedAt = recording.startedAt + std::chrono::microseconds(start.offset * 1000000 / rate);

        // A wrong track, gain or position matches none; a glitch spoils only the probe it hits.
        const int probes = 6;
        const int matched = probesHeard(mono, static_cast<std::size_t>(start.offset + rate), rate, probes);
        EXPECT_GE(matched, probes / 2) << "the first track at half gain is heard in only " << matched << " of "
                                       << probes << " probes";
        const auto from = static_cast<std::size_t>(start.offset + rate);
        EXPECT_GT(std::min(sound.rms(from, 3 * rate, 0), sound.rms(from, 3 * rate, 1)), 300.0);
        EXPECT_LT(std::max(sound.peak(from, 3 * rate, 0), sound.peak(from, 3 * rate, 1)), 32767) << "clipped";
    }

    // How many of `count` probes, half a second apart from capture frame `from` on, hear the
    // track at the player's half gain, going on from reference frame `at`. A loaded machine
    // may starve the stream for a moment, after which the rest comes later: each probe is
    // located afresh, from where the one before was found, up to half a second behind.
    int probesHeard(const std::vector<float>& mono, std::size_t from, long at, int count) const {
        int matched = 0;
        long found = at;
        for (int i = 0; i < count; ++i) {
            const auto probe = from + static_cast<std::size_t>(i * rate / 2);
            const long due = found + (i == 0 ? 0 : rate / 2);
            const Alignment here = locateInReference(mono, probe, reference, due - rate / 2, due + rate / 50);
            const Fit fit = fitOver(mono, reference, static_cast<long>(probe) - here.offset, probe, 2048);
            if (here.correlation > 0.9 && std::abs(fit.gain - 0.5) < 0.05) ++matched;
            found = here.correlation > 0.9 ? here.offset : due;
        }
        std::printf("figure: the stream fell behind by %.0f ms over %.1f s\n",
                    1000.0 * static_cast<double>(at + (count - 1) * rate / 2 - found) / rate, (count - 1) * 0.5);
        return matched;
    }

    // The program draws and answers while `seconds` pass: the wheel on the picture moves the
    // volume knob down a step and back, and with `clockGoesOn` the progress fill grows.
    void expectAnswering(double seconds, const char* when, bool clockGoesOn = true) {
        expectAnsweringFor(seconds, when, clockGoesOn);
        EXPECT_TRUE(run->process.running()) << when << ": the program ended";
    }

    // expectAnswering's looks at the screen; they return early on the first failure.
    void expectAnsweringFor(double seconds, const char* when, bool clockGoesOn) {
        const auto until = Clock::now() + std::chrono::milliseconds(static_cast<long>(seconds * 1000));
        // The knob is there once the window shows its first frame.
        const auto shown = desktop.waitFor(
            [&]() -> std::optional<ScreenImage> {
                ScreenImage image = run->grabWindow();
                return knobLeftEdge(image) >= 0 ? std::optional<ScreenImage>(std::move(image)) : std::nullopt;
            },
            10s);
        ASSERT_TRUE(shown) << when << ": no volume knob to be seen";
        const int fill = progressFillWidth(*shown);
        const int knob = knobLeftEdge(*shown);
        for (int button : {5, 4}) {
            const auto pressed = Clock::now();
            ASSERT_TRUE(run->click(200, 250, button));
            const int wanted = button == 5 ? knob - 8 : knob;
            const auto moved = desktop.waitFor(
                [&]() -> std::optional<int> {
                    const int k = knobLeftEdge(run->grabWindow());
                    return k == wanted ? std::optional<int>(k) : std::nullopt;
                },
                10s);
            ASSERT_TRUE(moved) << when << ": the volume knob did not answer the wheel";
            std::printf("figure: %s: the knob answered the wheel after %.0f ms\n", when,
                        1000 * secondsBetween(pressed, Clock::now()));
        }
        if (!clockGoesOn) return waitUntil(until);
        const auto grown = desktop.waitFor(
            [&]() -> std::optional<int> {
                const int f = progressFillWidth(run->grabWindow());
                return f > fill + 1 ? std::optional<int>(f) : std::nullopt;
            },
            10s);
        EXPECT_TRUE(grown) << when << ": the progress fill stood still at " << fill;
        // The halves of the picture pulse with the music, so the picture changes with every
        // frame drawn. The longest stretch it stood still (as far as a busy machine lets the
        // test look) is a figure, not a verdict.
        if (Clock::now() >= until) return;
        double stillest = 0.0;
        ScreenImage last = run->grabWindow();
        auto changedAt = Clock::now();
        while (Clock::now() < until) {
            ScreenImage now = run->grabWindow();
            if (now.rgb != last.rgb) {
                stillest = std::max(stillest, secondsBetween(changedAt, Clock::now()));
                changedAt = Clock::now();
                last = std::move(now);
            }
            waitMilliseconds(10);
        }
        stillest = std::max(stillest, secondsBetween(changedAt, Clock::now()));
        std::printf("figure: %s: the picture stood still for %.0f ms at most\n", when, 1000 * stillest);
    }

    static void waitUntil(Clock::time_point until) {
        while (Clock::now() < until) waitMilliseconds(100);
    }

    // After the sound went away at `lostAt` and the server or a sink came back at `backAt`, the
    // music is heard on `recording` within returnSeconds, at the point the track has reached
    // by then.
    void expectSoundBack(const Recording& recording, Clock::time_point backAt, const char* what) {
        const auto heard = recording.waitForSound(0, 20s);
        ASSERT_TRUE(heard) << what << ": the sound did not come back; standard error:\n" << run->errorOutput();
        const double late = secondsBetween(backAt, recording.startedAt) + static_cast<double>(*heard) / rate;
        std::printf("figure: %s: sound back %.2f s after the server was ready\n", what, late);
        EXPECT_LT(late, returnSeconds) << what;

        // Half a second in, past any fade-in of the reopened stream.
        const std::size_t probe = *heard + static_cast<std::size_t>(rate / 2);
        ASSERT_TRUE(recording.file.waitForFrames(probe + 2 * rate, 20s));
        const double expected = secondsBetween(trackStartedAt, recording.startedAt) + static_cast<double>(probe) / rate;
        ASSERT_LT(expected + 3.0, referenceSeconds);
        // The music may fall behind the wall clock, never ahead: SDL 2.26 was seen to notice a
        // stream the server killed (its sink unloaded) only about two seconds later, the music
        // holding meanwhile, and on a loaded machine a starved stream or a late decoder holds
        // it for moments. Music that stood still through the outage, or started again, is
        // further away.
        const long centre = static_cast<long>(expected * rate);
        const Alignment at = locateInReference(monoOf(recording.file.capture()), probe, reference,
                                               centre - 7 * rate / 2, centre + rate);
        EXPECT_GT(at.correlation, 0.9) << what << ": the music heard is not where the track should stand ("
                                       << expected << " s)";
        std::printf("figure: %s: heard at %.2f s of the track, the clock says %.2f s\n", what,
                    static_cast<double>(at.offset) / rate, expected);
    }

    DesktopSession desktop;
    SoundServer server;
    std::unique_ptr<AppRun> run;
    std::vector<float> reference;
    Clock::time_point trackStartedAt;
};

TEST_F(OrvantaOnSoundServer, PlaysTheFirstTrackThroughTheServer) {
    ASSERT_TRUE(server.start("speakers")) << server.failure();
    Recording recording(server, "speakers", "speakers.raw");
    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_NO_FATAL_FAILURE(hearTheFirstTrack(recording));
    EXPECT_EQ(run->errorOutput().find("Could not"), std::string::npos) << run->errorOutput();
}

// The server or the sink goes away while the music plays and comes back: the program goes on
// with its silent clock meanwhile and its sound returns where the music has got to.
TEST_F(OrvantaOnSoundServer, SoundReturnsWhenTheServerOrTheSinkComesBack) {
    struct Interruption {
        const char* what;
        std::function<void()> takeAway;
        std::function<void()> bringBack;  // the sink heard afterwards is `sinkAfter`
        const char* sinkAfter;
    };
    const std::vector<Interruption> cases = {
        {"the server killed and started again",
         [&] { server.kill(); },
         [&] { ASSERT_TRUE(server.start("speakers")) << server.failure(); },
         "speakers"},
        {"the sink unloaded and another loaded",
         [&] { ASSERT_TRUE(server.pactl({"unload-module", std::to_string(server.firstSinkModule())})); },
         [&] { ASSERT_GE(server.loadSink("headphones"), 0); },
         "headphones"},
    };
    for (const Interruption& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(server.start("speakers")) << server.failure();
        {
            Recording before(server, "speakers", "before.raw");
            ASSERT_NO_FATAL_FAILURE(startProgram());
            ASSERT_NO_FATAL_FAILURE(hearTheFirstTrack(before));
            c.takeAway();
        }
        // Long enough for the retries of the lost device to have spread out.
        expectAnswering(outageSeconds, c.what);
        ASSERT_NO_FATAL_FAILURE(c.bringBack());
        const auto backAt = Clock::now();
        Recording after(server, c.sinkAfter, std::string(c.sinkAfter) + ".raw");
        ASSERT_NO_FATAL_FAILURE(expectSoundBack(after, backAt, c.what));
        expectAnswering(1.0, c.what);
        run.reset();
        server.kill();
    }
}

// A server that stops answering for two seconds: the program keeps drawing and answering, and
// the music goes on from where it stood, in order, with nothing played twice and no backlog
// played late.
TEST_F(OrvantaOnSoundServer, SurvivesAStalledServerWithoutAStaleBurst) {
    ASSERT_TRUE(server.start("speakers")) << server.failure();
    Recording recording(server, "speakers", "speakers.raw");
    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_NO_FATAL_FAILURE(hearTheFirstTrack(recording));

    const std::size_t stalledAt = recording.file.frames();
    server.signal(SIGSTOP);
    const auto stopped = Clock::now();
    expectAnswering(2.0, "the server stalled", false);
    server.signal(SIGCONT);
    const double stall = secondsBetween(stopped, Clock::now());

    // The null sink makes up for the stall by itself, so on the recording the stall lasts as long
    // as it did on the clock; the sound is to be back within returnSeconds after that.
    const auto resumed = recording.waitForSound(stalledAt + static_cast<std::size_t>(stall * rate), 20s);
    ASSERT_TRUE(resumed) << "the sound did not come back after the stall";
    const double late = static_cast<double>(*resumed - stalledAt) / rate - stall;
    std::printf("figure: the server stalled %.2f s: sound back %.2f s after it went on\n", stall, late);
    EXPECT_LT(late, returnSeconds);

    // Where the track stood when the server stopped: a moment before the last frame recorded
    // then, located in the track, plus that moment. A glitch may spoil one such look.
    const auto probe = *resumed + static_cast<std::size_t>(rate / 4);
    ASSERT_TRUE(recording.file.waitForFrames(probe + 3 * rate, 20s));
    const std::vector<float> mono = monoOf(recording.file.capture());
    const long guess = static_cast<long>(stalledAt) - static_cast<long>(secondsBetween(recording.startedAt, trackStartedAt) * rate);
    std::optional<double> stalledPosition;
    for (long back = rate / 2; back <= rate && !stalledPosition; back += rate / 4) {
        const Alignment before = locateInReference(mono, stalledAt - static_cast<std::size_t>(back), reference,
                                                   guess - back - 2 * rate, guess - back + rate);
        if (before.correlation > 0.9) stalledPosition = static_cast<double>(before.offset + back) / rate;
    }
    ASSERT_TRUE(stalledPosition) << "the music before the stall is not found in the track";

    // From there on: the track from where it stood at the stall (the device's own buffer, a few
    // tens of milliseconds, may be heard again) up to where it would stand had it gone on
    // through the stall, and continuous over the next two seconds.
    const auto earliest = static_cast<long>((*stalledPosition - 0.1) * rate);
    const auto latest = static_cast<long>((*stalledPosition + stall + late + 0.5) * rate);
    const Alignment first = locateInReference(mono, probe, reference, earliest, latest);
    ASSERT_GT(first.correlation, 0.9) << "the music after the stall is not the track between " << *stalledPosition
                                      << " s and the clock";
    std::printf("figure: stalled at %.2f s of the track, went on from %.2f s\n", *stalledPosition,
                static_cast<double>(first.offset - rate / 4) / rate);
    const int matched = probesHeard(mono, probe + rate / 2, first.offset + rate / 2, 4);
    EXPECT_GE(matched, 3) << "the music goes on in only " << matched << " of 4 probes after the stall";
    expectAnswering(1.0, "after the stall");
}

// No server when the program starts, or one without any sink yet: it says so once and plays on
// its silent clock, and picks up the server's sink once there is one.
TEST_F(OrvantaOnSoundServer, PicksUpASinkThatAppearsAfterIt) {
    struct Late {
        const char* what;
        std::function<void()> before;  // what there is when the program starts
        std::function<void()> after;   // makes the sink "speakers" appear
    };
    const std::vector<Late> cases = {
        {"no server", [] {}, [&] { ASSERT_TRUE(server.start("speakers")) << server.failure(); }},
        {"a server without a sink", [&] { ASSERT_TRUE(server.start("")) << server.failure(); },
         [&] { ASSERT_GE(server.loadSink("speakers"), 0); }},
    };
    for (const Late& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(c.before());
        ASSERT_NO_FATAL_FAILURE(launchProgram());
        const auto box = desktop.waitFor([&] { return desktop.windowWithTitle("Player failed"); }, 30s);
        ASSERT_TRUE(box) << "no message box; standard error:\n" << run->errorOutput();
        ASSERT_TRUE(desktop.xdotool({"key", "--window", std::to_string(box->id), "Return"}));
        ASSERT_TRUE(run->waitForMainWindow(30s));
        expectAnswering(2.0, c.what);

        ASSERT_NO_FATAL_FAILURE(c.after());
        const auto appearedAt = Clock::now();
        Recording recording(server, "speakers", "speakers.raw");
        // Retries come every 2 s; the deadline leaves room for a loaded machine, the figure says
        // how long it took.
        const auto heard = recording.waitForSound(0, 20s);
        ASSERT_TRUE(heard) << "the sink that appeared afterwards was never played to; standard error:\n"
                           << run->errorOutput();
        std::printf("figure: %s at the start: the sink that appeared was played to %.2f s after it did\n",
                    c.what,
                    secondsBetween(appearedAt, recording.startedAt) + static_cast<double>(*heard) / rate);
        expectAnswering(1.0, c.what);
        EXPECT_FALSE(desktop.windowWithTitle("Player failed")) << "a second message box";
        run.reset();
        server.kill();
    }
}

}  // namespace
