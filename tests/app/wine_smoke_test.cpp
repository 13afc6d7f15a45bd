// The Windows executable under Wine on a private X display with a window manager: it starts,
// shows its window with the background, the picture and the first title, plays the first track,
// takes the digit keys and ends on Escape with exit code 0; without an audio device it says so
// once and goes on. With the desktop at 200 % the window is twice the size, drawn from the 2×
// images, and takes keys and clicks the same. Not a ctest test: scripts/ci.d/50-windows.sh
// builds the executable, prepares a Wine prefix and runs this with ORVANTA_WINDOWS_EXE naming
// the executable, WINEPREFIX set and ORVANTA_WINE naming the Wine loader (`wine` when unset).
#include "desktop/app_run.h"
#include "desktop/music_reference.h"

#include "core/asset_ids.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr long rate = 44100;
// Wine starts its own services on a program's first run in a prefix; a loaded machine is slow.
constexpr auto windowLimit = 120s;
constexpr std::array<int, 3> background{8, 12, 30};

int colourDistance(std::array<int, 3> a, std::array<int, 3> b) {
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

// CPU seconds (user + system) and peak resident KiB of a process, from /proc.
struct Usage {
    double cpuSeconds = 0.0;
    long peakKiB = 0;
};
Usage usageOf(int pid) {
    Usage usage;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // Fields after the command's closing parenthesis: state is field 3, utime 14, stime 15.
    if (const auto close = text.rfind(')'); close != std::string::npos) {
        std::istringstream fields(text.substr(close + 2));
        std::string field;
        double ticks = 0.0;
        for (int n = 3; n <= 15 && fields >> field; ++n)
            if (n >= 14) ticks += std::stod(field);
        usage.cpuSeconds = ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
    }
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) usage.peakKiB = std::stol(line.substr(6));
    return usage;
}

class OrvantaUnderWine : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(desktop.ok()) << desktop.failure();
        const char* exe = std::getenv("ORVANTA_WINDOWS_EXE");
        ASSERT_TRUE(exe && std::filesystem::is_regular_file(exe)) << "ORVANTA_WINDOWS_EXE names no executable";
        executable = exe;
        ASSERT_TRUE(std::getenv("WINEPREFIX")) << "WINEPREFIX is not set";
    }

    AppRun::Options wineOptions() const {
        AppRun::Options options;
        const char* loader = std::getenv("ORVANTA_WINE");
        options.launcher = {loader ? loader : "wine"};
        options.mainWindowTitle = "Orvanta";
        options.setEnv = {"WINEDEBUG=-all"};
        return options;
    }

    // Polls the screen until `wanted(title index)` holds; the last title seen either way. At
    // `scale` 2 the strip is looked for at twice its place among the 2× titles.
    template <typename Wanted>
    int waitForTitle(Wanted&& wanted, std::chrono::milliseconds limit = 10s, int scale = 1) {
        std::vector<const RgbaImage*> candidates;
        for (const RgbaImage& t : scale == 2 ? doubleSizeTitles : titles) candidates.push_back(&t);
        const auto deadline = Clock::now() + limit;
        int seen = -1;
        do {
            seen = closestImage(run->grabWindow(), 0, 335 * scale, candidates);
            if (wanted(seen)) break;
            waitMilliseconds(100);
        } while (Clock::now() < deadline);
        return seen;
    }

    void waitForAudio(std::size_t frames) {
        const auto deadline = Clock::now() + 60s;
        while (run->capturedFrames() < frames && Clock::now() < deadline) waitMilliseconds(100);
    }

    // The background where nothing else is drawn, and the picture halves where they are.
    void expectBackgroundAndPicture() {
        const ScreenImage screen = run->grabWindow();
        for (auto [x, y] : {std::pair{5, 5}, {300, 45}, {200, 398}})
            EXPECT_LE(colourDistance(screen.at(x, y), background), 6) << "background at " << x << ", " << y;
        for (auto [x, y] : {std::pair{150, 150}, {250, 150}})
            EXPECT_GT(colourDistance(screen.at(x, y), background), 20) << "no picture at " << x << ", " << y;
    }

    // xprop's listing of the window's _NET_WM_ICON images.
    std::string windowIcons(unsigned long id) {
        const auto path = std::filesystem::temp_directory_path() / ("orvanta-wine-icon-" + std::to_string(getpid()));
        ChildProcess::Options options;
        options.setEnv = {desktop.displayVariable()};
        options.stdoutPath = path.string();
        runCommand({"xprop", "-id", std::to_string(id), "_NET_WM_ICON"}, options);
        std::ifstream in(path);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::filesystem::remove(path);
        return text;
    }

    // Sees the message box about the missing audio device, dismisses it, and waits for the
    // main window that follows.
    void dismissTheNoAudioMessage() {
        const auto box = desktop.waitFor([&] { return desktop.windowWithTitle("Player failed"); }, windowLimit);
        ASSERT_TRUE(box) << "no message box; standard error:\n" << run->errorOutput();
        // On a loaded machine the box may not have the keyboard yet when Return is typed: press it
        // again while the box is still there.
        bool shown = false;
        for (int press = 0; press < 10 && !shown; ++press) {
            if (desktop.windowWithTitle("Player failed")) {
                // The box may close between the look and the keys; the loop then sees the window.
                if (desktop.xdotool({"windowactivate", "--sync", std::to_string(box->id)})) desktop.xdotool({"key", "Return"});
            }
            shown = run->waitForMainWindow(windowLimit / 10).has_value();
        }
        ASSERT_TRUE(shown) << "no window after the message";
    }

    // Without Wine's own sound drivers: no device behind WASAPI or DirectSound.
    AppRun::Options withoutAudio() const {
        AppRun::Options options = wineOptions();
        options.captureAudio = false;
        options.setEnv.push_back("WINEDLLOVERRIDES=winealsa.drv,winepulse.drv,wineoss.drv=d");
        options.unsetEnv = {"SDL_AUDIODRIVER"};
        return options;
    }

    // Large enough for the window at 200 %.
    DesktopSession desktop{1920, 1200};
    std::string executable;
    std::unique_ptr<AppRun> run;
    std::vector<RgbaImage> titles = [] {
        std::vector<RgbaImage> all;
        for (unsigned id : asset::titles) all.push_back(embeddedImage(id));
        return all;
    }();
    std::vector<RgbaImage> doubleSizeTitles = [] {
        std::vector<RgbaImage> all;
        for (unsigned id : asset::titles2x) all.push_back(embeddedImage(id));
        return all;
    }();
};

// The prefix's desktop at 200 % (LogPixels 192) for one test, back at 100 % after it. `wine reg`
// runs without an X display, so the desktop of the Wine session it starts has none, and a program
// that joins that session while the server lingers cannot make a window. The value is written in
// a session of its own (any left from the case before is ended first), and that session is over
// before the program starts a fresh one, which reads the value anew.
class OrvantaUnderWineAtTwiceTheScale : public OrvantaUnderWine {
protected:
    void SetUp() override {
        OrvantaUnderWine::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(setLogPixels(192)) << "wine reg cannot set LogPixels";
    }
    void TearDown() override {
        run.reset();
        EXPECT_TRUE(setLogPixels(96));
    }

    static bool setLogPixels(int dpi) {
        const char* loader = std::getenv("ORVANTA_WINE");
        ChildProcess::Options options;
        options.setEnv = {"WINEDEBUG=-all"};
        // Ends whatever session is left; none at all is as good.
        runCommand({"wineserver", "--kill"}, options, std::chrono::seconds(60));
        return runCommand({loader ? loader : "wine", "reg", "add", "HKCU\\Control Panel\\Desktop", "/v", "LogPixels", "/t",
                           "REG_DWORD", "/d", std::to_string(dpi), "/f"},
                          options, std::chrono::seconds(120)) == 0 &&
               runCommand({"wineserver", "--wait"}, options, std::chrono::seconds(120)) == 0;
    }
};

TEST_F(OrvantaUnderWine, ShowsItsPicturePlaysTakesKeysAndEndsOnEscape) {
    const auto launched = Clock::now();
    run = std::make_unique<AppRun>(&desktop, executable, wineOptions());
    const auto window = run->waitForMainWindow(windowLimit);
    ASSERT_TRUE(window) << "no window titled Orvanta; standard error:\n" << run->errorOutput();
    const auto shown = Clock::now();
    EXPECT_EQ(window->width, 400);
    EXPECT_EQ(window->height, 400);
    EXPECT_EQ(waitForTitle([](int t) { return t == 0; }), 0) << "the first track's title is not shown";
    const auto firstFrame = Clock::now();
    expectBackgroundAndPicture();
    EXPECT_FALSE(desktop.windowWithTitle("Player failed")) << "the disk audio driver was not taken";
    // The icon group of the executable, at the system's icon size (the window's own icon is
    // made at that size too).
    EXPECT_NE(windowIcons(window->id).find("Icon (32 x 32)"), std::string::npos) << windowIcons(window->id);

    // The first track from its start, within two seconds of the output opening.
    waitForAudio(4 * rate);
    const Alignment start = alignReference(monoOf(run->capture()), trackReference(0, 0.0, 6.0), 0, 2 * rate);
    EXPECT_GT(start.correlation, 0.9) << "the first track is not heard";

    // Cost while playing: the Windows process itself, over ten seconds.
    if (const int pid = run->programPid(); pid > 0) {
        const Usage before = usageOf(pid);
        const auto from = Clock::now();
        waitMilliseconds(10000);
        const Usage after = usageOf(pid);
        const double seconds = std::chrono::duration<double>(Clock::now() - from).count();
        std::printf("figure: under Wine, launch to window shown %lld ms, to first frame seen %lld ms; "
                    "cpu %.0f%% of a core while playing; peak resident memory %ld KiB\n",
                    static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(shown - launched).count()),
                    static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(firstFrame - launched).count()),
                    (after.cpuSeconds - before.cpuSeconds) * 100.0 / seconds, after.peakKiB);
    }

    const std::size_t pressed = run->capturedFrames();
    ASSERT_TRUE(desktop.xdotool({"windowactivate", "--sync", std::to_string(run->window.id)}));
    ASSERT_TRUE(run->key("3"));
    EXPECT_EQ(waitForTitle([](int t) { return t == 2; }), 2) << "key 3 did not change the title";
    waitForAudio(pressed + 4 * rate);
    const Alignment third = alignReference(monoOf(run->capture()), trackReference(2, 0.0, 4.0), static_cast<long>(pressed),
                                           static_cast<long>(pressed) + 3 * rate / 2);
    EXPECT_GT(third.correlation, 0.9) << "the third track is not heard after key 3";

    ASSERT_TRUE(run->key("Escape"));
    EXPECT_EQ(run->process.waitExit(60s), 0);
}

TEST_F(OrvantaUnderWine, WithoutAnAudioDeviceItSaysSoOnceAndGoesOn) {
    run = std::make_unique<AppRun>(&desktop, executable, withoutAudio());
    dismissTheNoAudioMessage();
    if (HasFatalFailure()) return;

    EXPECT_EQ(waitForTitle([](int t) { return t == 0; }), 0);
    expectBackgroundAndPicture();
    ASSERT_TRUE(desktop.xdotool({"windowactivate", "--sync", std::to_string(run->window.id)}));
    ASSERT_TRUE(run->key("3"));
    EXPECT_EQ(waitForTitle([](int t) { return t == 2; }), 2);
    waitMilliseconds(2000);
    EXPECT_FALSE(desktop.windowWithTitle("Player failed")) << "a second message box";
    EXPECT_TRUE(run->process.running());
    ASSERT_TRUE(run->key("Escape"));
    EXPECT_EQ(run->process.waitExit(60s), 0);
}

// At 200 % Windows counts the window in points: 400 of them, 800 pixels, drawn from the 2×
// images; the message box still comes and goes, and keys and clicks at the controls act.
TEST_F(OrvantaUnderWineAtTwiceTheScale, TheWindowIsTwiceTheSizeAndActsTheSame) {
    run = std::make_unique<AppRun>(&desktop, executable, withoutAudio());
    dismissTheNoAudioMessage();
    if (HasFatalFailure()) return;
    EXPECT_EQ(run->window.width, 800);
    EXPECT_EQ(run->window.height, 800);
    EXPECT_EQ(waitForTitle([](int t) { return t == 0; }, 10s, 2), 0) << "the first title at 2x";

    ASSERT_TRUE(desktop.xdotool({"windowactivate", "--sync", std::to_string(run->window.id)}));
    ASSERT_TRUE(run->key("3"));
    EXPECT_EQ(waitForTitle([](int t) { return t == 2; }, 10s, 2), 2) << "key 3 did not change the title";
    // The next button, at (90, 10) + 15 of the window's 400 units.
    ASSERT_TRUE(run->click(2 * 105, 2 * 25));
    EXPECT_EQ(waitForTitle([](int t) { return t == 3; }, 10s, 2), 3) << "the next button did not act";
    EXPECT_FALSE(desktop.windowWithTitle("Player failed")) << "a second message box";

    ASSERT_TRUE(run->key("Escape"));
    EXPECT_EQ(run->process.waitExit(60s), 0);
}

}  // namespace
