// The real executable on a private X display, playing through a private PulseAudio daemon with
// SDL's pulseaudio driver, while the test kills, stalls and restarts the daemon and swaps its
// sinks. What is heard is recorded from the sink's monitor with parec and compared with the
// first track rendered directly; the picture and the controls are read back from the screen.
#include "desktop/app_run.h"
#include "desktop/music_reference.h"
#include "desktop/sound_server.h"

#include <gtest/gtest.h>

#include <signal.h>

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

// A parec recording and the moment it was started, which ties its frames to the wall clock.
struct Recording {
    Recording(SoundServer& server, const std::string& sink, const std::string& name)
        : file(server, sink, name), startedAt(Clock::now()) {}
    SinkRecording file;
    Clock::time_point startedAt;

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

    // Starts the program on the server's socket and waits for its window.
    void startProgram() {
        AppRun::Options options;
        options.captureAudio = false;
        options.setEnv = server.clientEnvironment();
        options.setEnv.push_back("SDL_AUDIODRIVER=pulseaudio");
        run = std::make_unique<AppRun>(&desktop, ORVANTA_EXECUTABLE, options);
        ASSERT_TRUE(run->process.started());
        ASSERT_TRUE(run->waitForMainWindow(30s)) << "no window; standard error:\n" << run->errorOutput();
    }

    // The first track's start heard on `recording`: the recording frame that plays the track's
    // first frame, and the wall time that frame stands for. The sound is the music, at the
    // player's half gain, neither silent nor clipped. A loaded machine may starve the stream for
    // a moment, after which the rest comes later: each probe is located afresh, a little later at
    // most, and most probes must match.
    void hearTheFirstTrack(const Recording& recording) {
        const auto first = recording.waitForSound(0, 30s);
        ASSERT_TRUE(first) << "nothing was heard; standard error:\n" << run->errorOutput();
        ASSERT_TRUE(recording.file.waitForFrames(*first + 5 * rate, 30s));
        const StereoCapture sound = recording.file.capture();
        const std::vector<float> mono = monoOf(sound);
        const Alignment start = alignReference(mono, reference, 0, static_cast<long>(*first) + rate);
        ASSERT_GT(start.correlation, 0.9) << "what is heard is not the first track";
        trackStartedAt = recording.startedAt + std::chrono::microseconds(start.offset * 1000000 / rate);

        int matched = 0;
        const int probes = 6;
        for (int i = 0; i < probes; ++i) {
            const auto probe = static_cast<std::size_t>(start.offset + rate + i * rate / 2);
            const long due = static_cast<long>(probe) - start.offset;
            const Alignment at = locateInReference(mono, probe, reference, due - rate / 2, due + rate / 50);
            const Fit fit = fitOver(mono, reference, static_cast<long>(probe) - at.offset, probe, 2048);
            if (at.correlation > 0.9 && std::abs(fit.gain - 0.5) < 0.05) ++matched;
        }
        EXPECT_GE(matched, probes - 2) << "the first track at half gain is heard in only " << matched << " of "
                                       << probes << " probes";
        const auto from = static_cast<std::size_t>(start.offset + rate);
        EXPECT_GT(std::min(sound.rms(from, 3 * rate, 0), sound.rms(from, 3 * rate, 1)), 300.0);
        EXPECT_LT(std::max(sound.peak(from, 3 * rate, 0), sound.peak(from, 3 * rate, 1)), 32767) << "clipped";
    }

    // The program draws and answers while `seconds` pass: the progress fill grows (its clock goes
    // on), and the wheel on the picture moves the volume knob down a step and back.
    void expectAnswering(double seconds, const char* when) {
        const auto until = Clock::now() + std::chrono::milliseconds(static_cast<long>(seconds * 1000));
        const ScreenImage before = run->grabWindow();
        const int fill = progressFillWidth(before);
        const int knob = knobLeftEdge(before);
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
        const auto grown = desktop.waitFor(
            [&]() -> std::optional<int> {
                const int f = progressFillWidth(run->grabWindow());
                return f > fill + 1 ? std::optional<int>(f) : std::nullopt;
            },
            10s);
        EXPECT_TRUE(grown) << when << ": the progress fill stood still at " << fill;
        while (Clock::now() < until) waitMilliseconds(100);
        EXPECT_TRUE(run->process.running()) << when << ": the program ended";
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
        const long centre = static_cast<long>(expected * rate);
        const Alignment at = locateInReference(monoOf(recording.file.capture()), probe, reference,
                                               centre - 3 * rate / 2, centre + 3 * rate / 2);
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
    startProgram();
    hearTheFirstTrack(recording);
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
            startProgram();
            hearTheFirstTrack(before);
            c.takeAway();
        }
        expectAnswering(4.0, c.what);
        c.bringBack();
        const auto backAt = Clock::now();
        Recording after(server, c.sinkAfter, std::string(c.sinkAfter) + ".raw");
        expectSoundBack(after, backAt, c.what);
        expectAnswering(1.0, c.what);
        run.reset();
        server.kill();
    }
}

}  // namespace
