// The real executable on a private X display with a window manager: real input through xdotool,
// the picture read back from the screen, the sound from SDL's disk audio driver compared with
// the modules rendered directly.
#include "desktop/app_run.h"
#include "desktop/music_reference.h"

#include "gfx/resources.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <functional>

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
    // `from` (what was written when the input was given) and at most 1.5 s later.
    // `skipSeconds` leaves out the reference's opening from the match.
    Alignment heardAfter(std::size_t from, const std::vector<float>& reference, double skipSeconds = 0.0) {
        waitForAudio(from, 3.0 + skipSeconds);
        return alignReference(monoOf(run->capture()), reference, static_cast<long>(from),
                              static_cast<long>(from) + 3 * rate / 2, skipSeconds);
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
    // Where the track stood when it paused.
    const long stoodAt = static_cast<long>(paused) - restarted.offset;

    // Resume: the pause symbol again and the track going on from where it stood.
    const std::size_t resumed = run->capturedFrames();
    ASSERT_TRUE(run->click(playPauseX, buttonRowY));
    EXPECT_EQ(waitToSee([](const Seen& s) { return s.playPause == pauseSymbol; }).playPause, pauseSymbol);
    waitForAudio(resumed, 2.0);
    const auto sound = monoOf(run->capture());
    const std::size_t probe = resumed + static_cast<std::size_t>(rate);
    const Alignment goingOn = locateInReference(sound, probe, first, stoodAt - rate / 2, stoodAt + 2 * rate);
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
        const std::size_t at = run->capturedFrames();
        ASSERT_TRUE(step.input()) << step.what;
        EXPECT_EQ(waitToSee([&](const Seen& s) { return s.knob == knob; }).knob, knob) << step.what;
        waitForAudio(at, 1.2);
        const Fit fit = fitOver(monoOf(run->capture()), reference, aligned.offset,
                                at + static_cast<std::size_t>(rate * 7 / 10), static_cast<std::size_t>(rate / 2));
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
    const int x0 = run->window.x;
    const int y0 = run->window.y;
    ASSERT_TRUE(run->drag({{200, 250}, {210, 256}, {230, 268}, {250, 280}}));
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

    ASSERT_TRUE(desktop.xdotool({"windowactivate", "--sync", std::to_string(minimised->id)}));
    ASSERT_TRUE(run->waitForMainWindow(5s));
    ASSERT_TRUE(run->click(closeX, buttonRowY));
    EXPECT_EQ(run->process.waitExit(10s), 0);
    expectEndedWithoutAClick();
}

TEST_F(OrvantaOnDesktop, TerminationSignalEndsThroughTheTeardown) {
    start();
    run->process.signal(SIGTERM);
    EXPECT_EQ(run->process.waitExit(10s), 0);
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

TEST_F(OrvantaOnDesktop, WithoutAnAudioDeviceItSaysSoOnceAndRunsSilently) {
    AppRun::Options options;
    options.captureAudio = false;
    options.setEnv = {"SDL_AUDIODRIVER=bogus"};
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
    waitMilliseconds(2000);
    EXPECT_FALSE(desktop.windowWithTitle("Player failed")) << "a second message box";
    EXPECT_TRUE(run->process.running());
    ASSERT_TRUE(run->key("Escape"));
    EXPECT_EQ(run->process.waitExit(10s), 0);
}

TEST(OrvantaWithoutDisplay, ReportsOnStandardErrorAndExitsWithZero) {
    AppRun run(nullptr, ORVANTA_EXECUTABLE);
    EXPECT_EQ(run.process.waitExit(20s), 0);
    EXPECT_NE(run.errorOutput().find("Error: Could not create window"), std::string::npos) << run.errorOutput();
    EXPECT_EQ(run.capturedFrames(), 0u) << "no sound without a window";
}

}  // namespace
