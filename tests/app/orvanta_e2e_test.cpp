// The real executable on a private X display with a window manager: real input through xdotool,
// the picture read back from the screen, the sound from SDL's disk audio driver compared with
// the modules rendered directly.
#include "desktop/app_run.h"
#include "desktop/music_reference.h"
#include "desktop/session_bus.h"

#include "core/resources.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace {

using namespace std::chrono_literals;

constexpr long rate = 44100;
constexpr int screenCentreX = (DesktopSession::screenWidth - 400) / 2;
constexpr int screenCentreY = (DesktopSession::screenHeight - 400) / 2;

// Client points of the controls.
constexpr int buttonRowY = 25;
constexpr int closeX = 375;
constexpr int minimiseX = 345;
constexpr int playPauseX = 25;
constexpr int previousX = 65;
constexpr int nextX = 105;

constexpr int playSymbol = 0;
constexpr int pauseSymbol = 1;

// What the screen shows, as the tests name it.
struct Seen {
    int title = -1;        // index of the title image shown
    int playPause = -1;    // the play/pause button shows: playSymbol, pauseSymbol or neither (-1)
    int knob = -1;         // left edge of the volume knob
    int fill = -1;         // width of the progress fill
};

class Picture {
public:
    Picture() : pause(embeddedImage(128)), play(embeddedImage(129)) {
        for (int i = 0; i < 8; ++i) titles.push_back(embeddedImage(120 + static_cast<unsigned>(i)));
    }

    Seen look(const ScreenImage& screen) const {
        std::vector<const RgbaImage*> titleCandidates;
        for (const RgbaImage& t : titles) titleCandidates.push_back(&t);
        return {closestImage(screen, 0, 335, titleCandidates), closestImage(screen, 10, 10, {&play, &pause}),
                knobLeftEdge(screen), progressFillWidth(screen)};
    }

private:
    RgbaImage pause;
    RgbaImage play;
    std::vector<RgbaImage> titles;
};

class OrvantaOnDesktop : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(desktop.ok()) << desktop.failure(); }

    // Starts the program and waits for its window; the test stops at a failure here.
    void start(AppRun::Options options = {}) {
        run = std::make_unique<AppRun>(&desktop, ORVANTA_EXECUTABLE, options);
        ASSERT_TRUE(run->process.started());
        ASSERT_TRUE(run->waitForMainWindow(20s)) << "no window; standard error:\n" << run->errorOutput();
    }

    // Polls the screen until `wanted` holds for what is seen; the last look either way.
    template <typename Wanted>
    Seen waitToSee(Wanted&& wanted, std::chrono::milliseconds limit = 5s) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        Seen seen;
        do {
            seen = picture.look(run->grabWindow());
            if (wanted(seen)) break;
            waitMilliseconds(50);
        } while (std::chrono::steady_clock::now() < deadline);
        return seen;
    }

    // Waits until the capture holds `seconds` more of sound than at `from`.
    void waitForAudio(std::size_t from, double seconds) {
        const auto wanted = from + static_cast<std::size_t>(seconds * rate);
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (run->capturedFrames() < wanted && std::chrono::steady_clock::now() < deadline) waitMilliseconds(50);
    }

    // Where the reference's opening is heard in the capture, starting no earlier than frame
    // `from` (what was written when the input was given) and at most 1.5 s later, or half a
    // second after what is written now if that is later: called once the input is seen to have
    // taken effect, so a slow input on a busy machine still falls inside.
    // `skipSeconds` leaves out the reference's opening from the match.
    Alignment heardAfter(std::size_t from, const std::vector<float>& reference, double skipSeconds = 0.0) {
        const long latest = std::max(static_cast<long>(from) + 3 * rate / 2, static_cast<long>(run->capturedFrames()) + rate / 2);
        waitForAudio(static_cast<std::size_t>(latest), 1.5 + skipSeconds);
        return alignReference(monoOf(run->capture()), reference, static_cast<long>(from), latest, skipSeconds);
    }

    // After the program has ended while playing: the music was loud just before the end, and
    // the sound written last fades to silence instead of stopping mid-waveform.
    void expectEndedWithoutAClick() {
        const StereoCapture sound = run->capture();
        const auto second = static_cast<std::size_t>(rate);
        ASSERT_GT(sound.frames(), second);
        const std::size_t end = sound.frames();
        const double before = std::max(sound.rms(end - second, second / 2, 0), sound.rms(end - second, second / 2, 1));
        EXPECT_GT(before, 300.0) << "no music was playing before the end";
        const std::size_t lastFrames = 256;
        const int last = std::max(sound.peak(end - lastFrames, lastFrames, 0), sound.peak(end - lastFrames, lastFrames, 1));
        EXPECT_LT(last, 100) << "the sound was cut off instead of fading out";
    }

    DesktopSession desktop;
    std::unique_ptr<AppRun> run;
    Picture picture;
};

TEST_F(OrvantaOnDesktop, StartsCentredShowingAndPlayingTheFirstTrack) {
    const auto launched = std::chrono::steady_clock::now();
    start();
    const auto shown = std::chrono::steady_clock::now();
    const TopWindow& w = run->window;
    EXPECT_EQ(w.title, "Orvanta");
    EXPECT_EQ(w.instanceName, "orvanta");
    EXPECT_EQ(w.className, "orvanta");
    EXPECT_EQ(w.width, 400);
    EXPECT_EQ(w.height, 400);
    EXPECT_EQ(w.x, screenCentreX);
    EXPECT_EQ(w.y, screenCentreY);

    const Seen seen = waitToSee([](const Seen& s) { return s.title == 0 && s.playPause == pauseSymbol; });
    const auto firstFrame = std::chrono::steady_clock::now();
    EXPECT_EQ(seen.title, 0);
    EXPECT_EQ(seen.playPause, pauseSymbol);
    EXPECT_EQ(seen.knob, 200) << "volume 0.5 puts the knob at x 200";

    // The first track from its start, at half gain, within two seconds of the output opening.
    waitForAudio(0, 4.0);
    const auto sound = monoOf(run->capture());
    const auto reference = trackReference(0, 0.0, 6.0);
    const Alignment start = alignReference(sound, reference, 0, 2 * rate);
    EXPECT_GT(start.correlation, 0.9);
    EXPECT_LE(start.offset, 2 * rate);
    const Fit fit = fitOver(sound, reference, start.offset, static_cast<std::size_t>(start.offset + rate), rate);
    EXPECT_NEAR(fit.gain, 0.5, 0.05);

    using ms = std::chrono::milliseconds;
    std::printf("figure: launch to window shown %lld ms, to first frame seen %lld ms\n",
                static_cast<long long>(std::chrono::duration_cast<ms>(shown - launched).count()),
                static_cast<long long>(std::chrono::duration_cast<ms>(firstFrame - launched).count()));

    // The window manager's close request ends the program through its teardown.
    ASSERT_TRUE(desktop.xdotool({"windowactivate", "--sync", std::to_string(w.id)}));
    ASSERT_TRUE(run->key("alt+F4"));
    EXPECT_EQ(run->process.waitExit(10s), 0);
}

TEST_F(OrvantaOnDesktop, DigitKeySwitchesTrackAndEscapeEnds) {
    start();
    waitForAudio(0, 1.0);
    const std::size_t pressed = run->capturedFrames();
    ASSERT_TRUE(run->key("3"));
    EXPECT_EQ(waitToSee([](const Seen& s) { return s.title == 2; }).title, 2);

    EXPECT_GT(heardAfter(pressed, trackReference(2, 0.0, 4.0)).correlation, 0.9) << "the third track is not heard from its start after the key";

    // A keypad digit selects nothing.
    ASSERT_TRUE(run->key("KP_5"));
    waitMilliseconds(500);
    EXPECT_EQ(picture.look(run->grabWindow()).title, 2);

    ASSERT_TRUE(run->key("Escape"));
    EXPECT_EQ(run->process.waitExit(10s), 0);
    expectEndedWithoutAClick();
}

TEST_F(OrvantaOnDesktop, ButtonsStepTracksPauseAndResume) {
    start();
    waitForAudio(0, 1.0);

    std::size_t pressed = run->capturedFrames();
    ASSERT_TRUE(run->click(nextX, buttonRowY));
    EXPECT_EQ(waitToSee([](const Seen& s) { return s.title == 1; }).title, 1);
    EXPECT_GT(heardAfter(pressed, trackReference(1, 0.0, 4.0)).correlation, 0.9) << "next: the second track is not heard";

    pressed = run->capturedFrames();
    ASSERT_TRUE(run->click(previousX, buttonRowY));
    EXPECT_EQ(waitToSee([](const Seen& s) { return s.title == 0; }).title, 0);
    const auto first = trackReference(0, 0.0, 30.0);
    const Alignment restarted = heardAfter(pressed, first);
    EXPECT_GT(restarted.correlation, 0.9) << "previous: the first track is not heard from its start";

    // Pause: the play symbol and silence.
    ASSERT_TRUE(run->click(playPauseX, buttonRowY));
    EXPECT_EQ(waitToSee([](const Seen& s) { return s.playPause == playSymbol; }).playPause, playSymbol);
    const std::size_t paused = run->capturedFrames();
    waitForAudio(paused, 2.0);
    StereoCapture quiet = run->capture();
    const auto settled = paused + static_cast<std::size_t>(rate / 2);
    EXPECT_LT(quiet.peak(settled, static_cast<std::size_t>(rate), 0), 2);
    EXPECT_LT(quiet.peak(settled, static_cast<std::size_t>(rate), 1), 2);
    // Where the track stood when the pause was seen; it paused a little earlier.
    const long stoodAt = static_cast<long>(paused) - restarted.offset;

    // Resume: the pause symbol again and the track going on from where it stood.
    ASSERT_TRUE(run->click(playPauseX, buttonRowY));
    EXPECT_EQ(waitToSee([](const Seen& s) { return s.playPause == pauseSymbol; }).playPause, pauseSymbol);
    const std::size_t probe = run->capturedFrames() + static_cast<std::size_t>(rate / 2);
    waitForAudio(probe, 1.0);
    const auto sound = monoOf(run->capture());
    const Alignment goingOn = locateInReference(sound, probe, first, stoodAt - 2 * rate, stoodAt + 2 * rate);
    EXPECT_GT(goingOn.correlation, 0.9) << "resume does not go on from where the track paused";
}

TEST_F(OrvantaOnDesktop, VolumeSliderWheelAndSeekBar) {
    start();
    // Start the first track afresh so the whole run lines up with one reference.
    waitForAudio(0, 0.5);
    const std::size_t restart = run->capturedFrames();
    ASSERT_TRUE(run->key("1"));
    const double length = trackSeconds(0);
    const auto reference = trackReference(0, 0.0, std::min(length, 40.0));
    const Alignment aligned = heardAfter(restart, reference);
    ASSERT_GT(aligned.correlation, 0.9);

    // Each step: an input and the volume it leaves, which puts the knob at 160 + volume × 80
    // (single precision, truncated) and is the gain then heard.
    struct Step {
        const char* what;
        std::function<bool()> input;
        float volume;
    };
    const float pressed = (161 - 160) / 80.0f;
    const float wheeledUp = pressed + 0.1f;
    const float dragged = (230 - 160) / 80.0f;
    const float wheeledDown = (dragged - 0.1f) - 0.1f;
    const std::vector<Step> steps = {
        {"press at the slider's left end", [&] { return run->click(161, 25); }, pressed},
        {"wheel up", [&] { return run->click(161, 25, 4); }, wheeledUp},
        {"drag to x 230 over the picture", [&] { return run->drag({{170, 25}, {200, 150}, {230, 300}}); }, dragged},
        {"wheel down twice", [&] { return run->click(230, 200, 5) && run->click(230, 200, 5); }, wheeledDown},
    };
    for (const Step& step : steps) {
        const int knob = 160 + static_cast<int>(step.volume * 80.0f);
        ASSERT_TRUE(step.input()) << step.what;
        EXPECT_EQ(waitToSee([&](const Seen& s) { return s.knob == knob; }).knob, knob) << step.what;
        // Once the knob shows, the volume is set: what the device writes from a few buffers on
        // carries it, however long the input took to arrive.
        const std::size_t at = run->capturedFrames() + static_cast<std::size_t>(rate / 5);
        waitForAudio(at, 0.5);
        const Fit fit = fitOver(monoOf(run->capture()), reference, aligned.offset, at, static_cast<std::size_t>(rate / 2));
        EXPECT_NEAR(fit.gain, step.volume, 0.005 + step.volume * 0.05) << step.what;
    }

    // The seek bar at x 295 is three quarters of the track.
    const std::size_t seeked = run->capturedFrames();
    ASSERT_TRUE(run->click(295, 50));
    const Seen seen = waitToSee([](const Seen& s) { return s.fill >= 285; });
    EXPECT_GE(seen.fill, 285);
    EXPECT_LE(seen.fill, 300);
    // A seek cuts the notes that were sounding; the reference still has them, so the match skips
    // the first second.
    EXPECT_GT(heardAfter(seeked, trackReference(0, length * 0.75, 4.0), 1.0).correlation, 0.9) << "after the seek the music is not heard from three quarters of the track";
}

TEST_F(OrvantaOnDesktop, DraggingThePictureMovesTheWindowAndTheButtonsMinimiseAndClose) {
    start();
    // The first track opens softly: by the close at the end, the music is past its first bars.
    waitForAudio(0, 4.0);
    const int x0 = run->window.x;
    const int y0 = run->window.y;
    ASSERT_TRUE(run->dragWindow({{200, 250}, {210, 256}, {230, 268}, {250, 280}})) << "the press never started a move";
    const auto moved = desktop.waitFor(
        [&]() -> std::optional<TopWindow> {
            auto w = desktop.windowWithClass("orvanta");
            if (w && w->x == x0 + 50 && w->y == y0 + 30) return w;
            return std::nullopt;
        },
        5s);
    EXPECT_TRUE(moved) << "the window did not follow the drag by (50, 30)";
    if (moved) run->window = *moved;

    ASSERT_TRUE(run->click(minimiseX, buttonRowY));
    const auto minimised = desktop.waitFor(
        [&]() -> std::optional<TopWindow> {
            auto w = desktop.windowWithClass("orvanta");
            if (w && w->iconic) return w;
            return std::nullopt;
        },
        5s);
    ASSERT_TRUE(minimised) << "the minimise button did not minimise the window";
    EXPECT_TRUE(run->process.running());

    // Restored and clicked while the program stands still, as a busy machine may hold it: the
    // focus and the press then reach it together, and the press still closes it.
    const int program = run->programPid();
    ASSERT_GT(program, 0);
    ASSERT_EQ(kill(program, SIGSTOP), 0);
    const bool restored = desktop.xdotool({"windowactivate", "--sync", std::to_string(minimised->id)}) &&
                          run->waitForMainWindow(5s) && run->click(closeX, buttonRowY);
    kill(program, SIGCONT);
    ASSERT_TRUE(restored);
    EXPECT_EQ(run->process.waitExit(10s), 0) << "the press that came with the focus was lost";
    expectEndedWithoutAClick();
}

TEST_F(OrvantaOnDesktop, TerminationSignalsEndThroughTheTeardown) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        start();
        waitForAudio(0, 2.0);
        ASSERT_EQ(kill(run->programPid(), signal), 0);
        EXPECT_EQ(run->process.waitExit(10s), 0);
        expectEndedWithoutAClick();
    }
}

// A signal that comes while the box is up closes it and ends the program as it would without the
// box; a program killed outright takes its box with it.
TEST_F(OrvantaOnDesktop, TerminationSignalsCloseTheMessageBoxAndNoBoxOutlivesTheProgram) {
    const struct {
        int signal;
        int exitCode;
    } cases[] = {{SIGTERM, 0}, {SIGHUP, 0}, {SIGKILL, 128 + SIGKILL}};
    for (const auto& c : cases) {
        SCOPED_TRACE(strsignal(c.signal));
        AppRun::Options options;
        options.captureAudio = false;
        options.setEnv = {"SDL_AUDIODRIVER=bogus"};
        run = std::make_unique<AppRun>(&desktop, ORVANTA_EXECUTABLE, options);
        ASSERT_TRUE(desktop.waitFor([&] { return desktop.windowWithTitle("Player failed"); }, 20s))
            << "no message box; standard error:\n" << run->errorOutput();
        ASSERT_EQ(kill(run->programPid(), c.signal), 0);
        EXPECT_EQ(run->process.waitExit(10s), c.exitCode) << run->errorOutput();
        const auto gone = desktop.waitFor(
            [&]() -> std::optional<bool> {
                if (desktop.windowWithTitle("Player failed")) return std::nullopt;
                return true;
            },
            10s);
        EXPECT_TRUE(gone) << "the message box outlived the program";
        EXPECT_FALSE(desktop.windowWithClass("orvanta")) << "a window outlived the program";
    }
}

TEST_F(OrvantaOnDesktop, MissingModuleShowsTheFatalErrorAndExitsWithOne) {
    run = std::make_unique<AppRun>(&desktop, ORVANTA_WITHOUT_TRACK_104, AppRun::Options{});
    const auto box = desktop.waitFor([&] { return desktop.windowWithTitle("Fail occured"); }, 20s);
    ASSERT_TRUE(box) << "no message box; standard error:\n" << run->errorOutput();
    const auto main = desktop.windowWithClass("orvanta");
    EXPECT_FALSE(main && main->viewable) << "the main window is shown before the player is built";
    ASSERT_TRUE(desktop.xdotool({"key", "--window", std::to_string(box->id), "Return"}));
    EXPECT_EQ(run->process.waitExit(10s), 1);
}

// No driver at all, and ALSA with no card where its configuration points: the box, one line on
// standard error, and nothing more while the device is looked for again every 2 s.
TEST_F(OrvantaOnDesktop, WithoutAnAudioDeviceItSaysSoOnceAndRunsSilently) {
    const std::string alsaConfig = (std::filesystem::temp_directory_path() /
                                    ("orvanta-alsa-" + std::to_string(getpid()) + ".conf")).string();
    std::ofstream(alsaConfig) << "pcm.!default { type hw card nosuchcard }\nctl.!default { type hw card nosuchcard }\n";
    const std::vector<std::string> environments[] = {
        {"SDL_AUDIODRIVER=bogus"},
        {"SDL_AUDIODRIVER=alsa", "ALSA_CONFIG_PATH=" + alsaConfig},
    };
    for (const auto& environment : environments) {
        SCOPED_TRACE(environment.front());
        AppRun::Options options;
        options.captureAudio = false;
        options.setEnv = environment;
        run = std::make_unique<AppRun>(&desktop, ORVANTA_EXECUTABLE, options);
        const auto box = desktop.waitFor([&] { return desktop.windowWithTitle("Player failed"); }, 20s);
        ASSERT_TRUE(box) << "no message box; standard error:\n" << run->errorOutput();
        ASSERT_TRUE(desktop.xdotool({"key", "--window", std::to_string(box->id), "Return"}));
        ASSERT_TRUE(run->waitForMainWindow(20s));

        const Seen seen = waitToSee([](const Seen& s) { return s.title == 0 && s.playPause == pauseSymbol; });
        EXPECT_EQ(seen.title, 0);
        EXPECT_EQ(seen.playPause, pauseSymbol);
        ASSERT_TRUE(run->key("2"));
        EXPECT_EQ(waitToSee([](const Seen& s) { return s.title == 1; }).title, 1);
        // Long enough for the first retries, after 1 s and then 2 s more.
        waitMilliseconds(4000);
        EXPECT_FALSE(desktop.windowWithTitle("Player failed")) << "a second message box";
        EXPECT_TRUE(run->process.running());
        ASSERT_TRUE(run->key("Escape"));
        EXPECT_EQ(run->process.waitExit(10s), 0);

        std::string audioLines;
        std::istringstream errors(run->errorOutput());
        for (std::string line; std::getline(errors, line);)
            if (line.find("Media controls") == std::string::npos) audioLines += line + "\n";
        EXPECT_EQ(audioLines.rfind("orvanta: no audio device (", 0), 0u) << audioLines;
        EXPECT_EQ(std::count(audioLines.begin(), audioLines.end(), '\n'), 1) << "more than one line:\n" << audioLines;
    }
    std::filesystem::remove(alsaConfig);
}

TEST(OrvantaWithoutDisplay, ReportsOnStandardErrorAndExitsWithOne) {
    AppRun run(nullptr, ORVANTA_EXECUTABLE);
    EXPECT_EQ(run.process.waitExit(20s), 1);
    EXPECT_NE(run.errorOutput().find("Error: Could not create window"), std::string::npos) << run.errorOutput();
    EXPECT_EQ(run.capturedFrames(), 0u) << "no sound without a window";
}

// The desktop's media controls: the same program with a private session bus, driven by
// playerctl and dbus-send as a desktop's widgets and media keys would drive it.
class MediaControlsOnDesktop : public OrvantaOnDesktop {
protected:
    static constexpr const char* busName = "org.mpris.MediaPlayer2.orvanta";

    void SetUp() override {
        if (!ORVANTA_MEDIA_CONTROLS) GTEST_SKIP() << "built without the desktop's media controls";
        OrvantaOnDesktop::SetUp();
        ASSERT_TRUE(bus.ok()) << "dbus-daemon did not start";
    }

    // Starts the program on the bus and waits until playerctl finds it as `player`.
    void startOnBus(const std::string& player = "orvanta") {
        AppRun::Options options;
        options.setEnv = {bus.addressVariable()};
        start(options);
        ASSERT_TRUE(waitUntil([&] { return listed(player); })) << "not on the bus; standard error:\n" << run->errorOutput();
    }

    bool listed(const std::string& player) {
        const auto players = bus.run({"playerctl", "--list-all"});
        return players && ("\n" + *players + "\n").find("\n" + player + "\n") != std::string::npos;
    }

    std::string ask(const std::vector<std::string>& args, const std::string& player = "orvanta") {
        return bus.playerctl(player, args).value_or("(failed)");
    }

    // Polls until `holds` is true or 10 s have passed; whether it held.
    template <typename Holds>
    bool waitUntil(Holds&& holds) {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!holds()) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            waitMilliseconds(50);
        }
        return true;
    }

    // The loudest sample on either channel over one second starting half a second after `from`.
    int peakAfter(std::size_t from) {
        waitForAudio(from, 1.5);
        const StereoCapture sound = run->capture();
        const auto settled = from + static_cast<std::size_t>(rate / 2);
        return std::max(sound.peak(settled, rate, 0), sound.peak(settled, rate, 1));
    }

    SessionBus bus;
};

TEST_F(MediaControlsOnDesktop, ReportsTheFirstTrackAndNextStartsTheSecond) {
    startOnBus();
    EXPECT_EQ(ask({"status"}), "Playing");
    const long lengthUs = std::lround(trackSeconds(0) * 1e6);
    const std::string metadata =
        ask({"metadata", "--format", "{{mpris:trackid}}|{{xesam:title}}|{{xesam:album}}|{{xesam:trackNumber}}|{{mpris:length}}"});
    // playerctl quotes object paths.
    const std::string expected = "'/orvanta/track/1'|First Light|Orvanta|1|";
    EXPECT_EQ(metadata.substr(0, expected.size()), expected);
    EXPECT_NEAR(std::atof(metadata.substr(expected.size()).c_str()), lengthUs, 50'000) << metadata;
    EXPECT_EQ(bus.property(busName, "org.mpris.MediaPlayer2", "Identity"), "string \"Orvanta\"");
    EXPECT_EQ(bus.property(busName, "org.mpris.MediaPlayer2", "DesktopEntry"), "string \"orvanta\"");
    EXPECT_EQ(bus.property(busName, "org.mpris.MediaPlayer2.Player", "CanGoNext"), "boolean true");
    EXPECT_EQ(run->errorOutput().find("Media controls"), std::string::npos) << run->errorOutput();

    waitForAudio(0, 1.0);
    const std::size_t asked = run->capturedFrames();
    ASSERT_EQ(ask({"next"}), "");
    EXPECT_EQ(waitToSee([](const Seen& s) { return s.title == 1; }).title, 1);
    EXPECT_EQ(ask({"metadata", "--format", "{{xesam:title}}|{{xesam:trackNumber}}"}), "Glass Harbour|2");
    const Alignment heard = heardAfter(asked, trackReference(1, 0.0, 4.0));
    EXPECT_GT(heard.correlation, 0.9) << "the second track is not heard after next";
    std::printf("figure: playerctl next to the new track's first sample: %.1f ms (%ld frames of the capture)\n",
                static_cast<double>(heard.offset - static_cast<long>(asked)) * 1000.0 / rate,
                heard.offset - static_cast<long>(asked));
}

TEST_F(MediaControlsOnDesktop, PlayPauseVolumeAndPositionAct) {
    startOnBus();
    waitForAudio(0, 1.0);

    ASSERT_EQ(ask({"play-pause"}), "");
    EXPECT_EQ(waitToSee([](const Seen& s) { return s.playPause == playSymbol; }).playPause, playSymbol);
    EXPECT_EQ(ask({"status"}), "Paused");
    EXPECT_LT(peakAfter(run->capturedFrames()), 2) << "paused, yet sound is heard";
    // Stop pauses too, and Play resumes either way.
    ASSERT_EQ(ask({"stop"}), "");
    EXPECT_EQ(ask({"status"}), "Paused");
    ASSERT_EQ(ask({"play"}), "");
    EXPECT_EQ(waitToSee([](const Seen& s) { return s.playPause == pauseSymbol; }).playPause, pauseSymbol);
    EXPECT_EQ(ask({"status"}), "Playing");
    EXPECT_GT(peakAfter(run->capturedFrames()), 1000) << "resumed, yet silent";

    // The slider's own volume: the knob moves to 160 + 0.3 × 80, and values beyond 1 are clamped.
    ASSERT_EQ(ask({"volume", "0.3"}), "");
    EXPECT_EQ(waitToSee([](const Seen& s) { return s.knob == 184; }).knob, 184);
    EXPECT_NEAR(std::atof(ask({"volume"}).c_str()), 0.3, 1e-6);
    ASSERT_EQ(ask({"volume", "1.5"}), "");
    EXPECT_EQ(waitToSee([](const Seen& s) { return s.knob == 240; }).knob, 240);
    EXPECT_NEAR(std::atof(ask({"volume"}).c_str()), 1.0, 1e-6);

    // The seek bar's own seek: 60 s into the first track.
    const double length = trackSeconds(0);
    const std::size_t seeked = run->capturedFrames();
    ASSERT_EQ(ask({"position", "60"}), "");
    const int fill = static_cast<int>(60.0 / length * 380.0);
    const Seen seen = waitToSee([&](const Seen& s) { return s.fill >= fill && s.fill <= fill + 10; });
    EXPECT_GE(seen.fill, fill);
    EXPECT_LE(seen.fill, fill + 10);
    EXPECT_NEAR(std::atof(ask({"position"}).c_str()), 60.0, 2.0);
    EXPECT_GT(heardAfter(seeked, trackReference(0, 60.0, 4.0), 1.0).correlation, 0.9) << "not heard from 60 s on";

    // Relative steps; one back past the start lands on the start.
    const auto position = [&] { return std::atof(ask({"position"}).c_str()); };
    const double before = position();
    ASSERT_EQ(ask({"position", "10+"}), "");
    EXPECT_NEAR(position() - before, 10.0, 1.0);
    ASSERT_EQ(ask({"position", "1000-"}), "");
    EXPECT_LT(position(), 1.0);
}

TEST_F(MediaControlsOnDesktop, ChangesAreAnnouncedWhateverMadeThem) {
    startOnBus();
    // playerctl --follow prints a line for each PropertiesChanged it receives.
    ChildProcess titles = bus.follow({"playerctl", "--player=orvanta", "--follow", "metadata", "xesam:title"}, "titles.txt");
    ChildProcess statuses = bus.follow({"playerctl", "--player=orvanta", "--follow", "status"}, "statuses.txt");
    ChildProcess volumes = bus.follow({"playerctl", "--player=orvanta", "--follow", "volume"}, "volumes.txt");
    ASSERT_TRUE(waitUntil([&] { return bus.output("titles.txt").find("First Light") != std::string::npos; }));
    ASSERT_TRUE(waitUntil([&] { return bus.output("statuses.txt").find("Playing") != std::string::npos; }));
    ASSERT_TRUE(waitUntil([&] { return !bus.output("volumes.txt").empty(); }));

    // The track ending by itself.
    ASSERT_EQ(ask({"position", std::to_string(trackSeconds(0) - 1.5)}), "");
    EXPECT_TRUE(waitUntil([&] { return bus.output("titles.txt").find("Glass Harbour") != std::string::npos; }))
        << bus.output("titles.txt");
    // A click on the play/pause button.
    ASSERT_TRUE(run->click(playPauseX, buttonRowY));
    EXPECT_TRUE(waitUntil([&] { return bus.output("statuses.txt").find("Paused") != std::string::npos; }))
        << bus.output("statuses.txt");
    // The mouse wheel over the picture.
    ASSERT_TRUE(run->click(200, 200, 5));
    EXPECT_TRUE(waitUntil([&] { return bus.output("volumes.txt").find("0.4") != std::string::npos; }))
        << bus.output("volumes.txt");
}

TEST_F(MediaControlsOnDesktop, MediaKeysAndSpaceActLikeTheButtons) {
    startOnBus();
    ASSERT_TRUE(desktop.xdotool({"windowactivate", "--sync", std::to_string(run->window.id)}));
    struct Step {
        const char* key;
        int title;
        int playPause;
        const char* status;
    };
    const Step steps[] = {
        {"XF86AudioNext", 1, pauseSymbol, "Playing"},  {"XF86AudioNext", 2, pauseSymbol, "Playing"},
        {"XF86AudioPrev", 1, pauseSymbol, "Playing"},  {"space", 1, playSymbol, "Paused"},
        {"space", 1, pauseSymbol, "Playing"},          {"XF86AudioPlay", 1, playSymbol, "Paused"},
        {"XF86AudioPlay", 1, pauseSymbol, "Playing"},  {"XF86AudioStop", 1, playSymbol, "Paused"},
        {"XF86AudioStop", 1, playSymbol, "Paused"},
    };
    for (const Step& step : steps) {
        ASSERT_TRUE(run->key(step.key)) << step.key;
        const Seen seen = waitToSee([&](const Seen& s) { return s.title == step.title && s.playPause == step.playPause; });
        EXPECT_EQ(seen.title, step.title) << step.key;
        EXPECT_EQ(seen.playPause, step.playPause) << step.key;
        EXPECT_EQ(ask({"status"}), step.status) << step.key;
    }
}

TEST_F(MediaControlsOnDesktop, RaiseRestoresTheWindowAndQuitEndsThroughTheTeardown) {
    startOnBus();
    ASSERT_TRUE(run->click(minimiseX, buttonRowY));
    ASSERT_TRUE(waitUntil([&] {
        const auto w = desktop.windowWithClass("orvanta");
        return w && w->iconic;
    }));
    ASSERT_TRUE(bus.call(busName, "org.mpris.MediaPlayer2.Raise"));
    EXPECT_TRUE(waitUntil([&] {
        const auto w = desktop.windowWithClass("orvanta");
        return w && !w->iconic && w->viewable;
    })) << "Raise did not bring the window back";

    waitForAudio(0, 2.0);
    ASSERT_TRUE(bus.call(busName, "org.mpris.MediaPlayer2.Quit"));
    EXPECT_EQ(run->process.waitExit(10s), 0);
    expectEndedWithoutAClick();
}

TEST_F(MediaControlsOnDesktop, ASecondInstanceTakesANameOfItsOwnAndPlays) {
    startOnBus();
    AppRun::Options options;
    options.setEnv = {bus.addressVariable()};
    AppRun second(&desktop, ORVANTA_EXECUTABLE, options);
    ASSERT_TRUE(second.process.started());
    ASSERT_TRUE(waitUntil([&] { return second.programPid() != 0; }));
    const std::string instance = "orvanta.instance" + std::to_string(second.programPid());
    ASSERT_TRUE(waitUntil([&] { return listed(instance); })) << "standard error:\n" << second.errorOutput();

    // It plays the first track, and answers on its own name while the first keeps its own.
    const auto reference = trackReference(0, 0.0, 6.0);
    const auto waitForSecond = [&](double seconds) {
        return waitUntil([&] { return second.capturedFrames() >= static_cast<std::size_t>(seconds * rate); });
    };
    ASSERT_TRUE(waitForSecond(4.0));
    EXPECT_GT(alignReference(monoOf(second.capture()), reference, 0, 2 * rate).correlation, 0.9);
    ASSERT_EQ(ask({"next"}, instance), "");
    EXPECT_EQ(ask({"metadata", "xesam:title"}, instance), "Glass Harbour");
    EXPECT_EQ(bus.property(busName, "org.mpris.MediaPlayer2.Player", "PlaybackStatus"), "string \"Playing\"");
    const std::string firstMetadata = bus.property(busName, "org.mpris.MediaPlayer2.Player", "Metadata").value_or("");
    EXPECT_NE(firstMetadata.find("\"First Light\""), std::string::npos) << "next for the second instance reached the first:\n" << firstMetadata;
    EXPECT_EQ(second.errorOutput().find("Media controls"), std::string::npos) << second.errorOutput();
}

TEST_F(MediaControlsOnDesktop, LosingTheBusLeavesThePlayerPlaying) {
    startOnBus();
    bus.stop();
    ASSERT_TRUE(waitUntil([&] { return run->errorOutput().find("Media controls off") != std::string::npos; }));
    EXPECT_NE(run->errorOutput().find("Media controls off: lost the session bus"), std::string::npos) << run->errorOutput();
    ASSERT_TRUE(run->key("3"));
    EXPECT_EQ(waitToSee([](const Seen& s) { return s.title == 2; }).title, 2);
    EXPECT_GT(peakAfter(run->capturedFrames()), 1000) << "silent after the bus went away";
    ASSERT_TRUE(run->key("Escape"));
    EXPECT_EQ(run->process.waitExit(10s), 0);
    const std::string errors = run->errorOutput();
    EXPECT_EQ(errors.find("Media controls", errors.find("Media controls") + 1), std::string::npos) << errors;
}

// A socket that takes connections and never answers: a stopped session bus daemon, or any
// listener on the session's or the system's address. The window still comes up, without media
// controls when it is the session's bus.
TEST_F(MediaControlsOnDesktop, ABusThatNeverAnswersCostsASecondAtMost) {
    const std::string silentPath = (std::filesystem::temp_directory_path() /
                                    ("orvanta-silent-" + std::to_string(getpid()) + ".socket")).string();
    const int silent = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", silentPath.c_str());
    unlink(silentPath.c_str());
    ASSERT_EQ(bind(silent, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(silent, 16), 0);
    const std::string silentAddress = "unix:path=" + silentPath;

    const struct {
        const char* name;
        bool stopDaemon;
        std::vector<std::string> env;
        const char* said;
    } cases[] = {
        {"stopped daemon", true, {bus.addressVariable()}, "the session bus does not answer"},
        {"silent session socket", false, {"DBUS_SESSION_BUS_ADDRESS=" + silentAddress}, "the session bus does not answer"},
        {"silent system socket", false, {bus.addressVariable(), "DBUS_SYSTEM_BUS_ADDRESS=" + silentAddress},
         "the system bus does not answer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.stopDaemon) bus.signalDaemon(SIGSTOP);
        AppRun::Options options;
        options.setEnv = c.env;
        run = std::make_unique<AppRun>(&desktop, ORVANTA_EXECUTABLE, options);
        const bool shown = run->waitForMainWindow(20s).has_value();
        if (c.stopDaemon) bus.signalDaemon(SIGCONT);
        ASSERT_TRUE(shown) << "no window; standard error:\n" << run->errorOutput();
        ASSERT_TRUE(run->key("2"));
        EXPECT_EQ(waitToSee([](const Seen& s) { return s.title == 1; }).title, 1);
        ASSERT_TRUE(run->key("Escape"));
        EXPECT_EQ(run->process.waitExit(10s), 0);
        const std::string errors = run->errorOutput();
        EXPECT_NE(errors.find(c.said), std::string::npos) << errors;
        EXPECT_EQ(errors.find("Media controls"), std::string::npos) << "said twice:\n" << errors;
    }
    close(silent);
    unlink(silentPath.c_str());
}

TEST_F(MediaControlsOnDesktop, WithoutASessionBusItSaysSoOnceAndPlays) {
    AppRun::Options options;
    options.setEnv = {"DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/orvanta-bus"};
    start(options);
    waitForAudio(0, 4.0);
    EXPECT_GT(alignReference(monoOf(run->capture()), trackReference(0, 0.0, 6.0), 0, 2 * rate).correlation, 0.9);
    ASSERT_TRUE(run->key("2"));
    EXPECT_EQ(waitToSee([](const Seen& s) { return s.title == 1; }).title, 1);
    for (const char* caption : {"Error", "Player failed", "Fail occured"})
        EXPECT_FALSE(desktop.windowWithTitle(caption)) << "a message box: " << caption;

    const std::string errors = run->errorOutput();
    const auto line = errors.find("Media controls off: no session bus");
    EXPECT_NE(line, std::string::npos) << errors;
    EXPECT_EQ(errors.find("Media controls", line + 1), std::string::npos) << "more than one line:\n" << errors;
    ASSERT_TRUE(run->key("Escape"));
    EXPECT_EQ(run->process.waitExit(10s), 0);
}

}  // namespace
