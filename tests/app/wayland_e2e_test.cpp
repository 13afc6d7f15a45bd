// The real executable in a Wayland session: weston nested on a private X display with its X11
// backend (its headless backend has no seat, without which SDL cannot start), at output scale 1
// and 2. The program is left to choose its video driver as in a desktop session, with both
// WAYLAND_DISPLAY and DISPLAY set: it must take Wayland, fill a buffer of the output's scale
// (the frame on the output is the one drawn here at that size, pixel for pixel), and act on
// clicks, keys, the wheel and a drag sent to weston's window with xdotool.
#include "desktop/app_run.h"
#include "desktop/reference_frame.h"

#include "player/layout.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

using namespace std::chrono_literals;

constexpr int screenWidth = 1600;
constexpr int screenHeight = 1200;
// Weston's output in its own logical pixels; times the scale it must fit on the screen.
constexpr int outputWidth = 640;
constexpr int outputHeight = 560;
constexpr std::array<int, 3> background{8, 12, 30};

class WestonSession : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        ASSERT_TRUE(desktop.ok()) << desktop.failure();
        ASSERT_TRUE(frame.ok()) << "no OpenGL context for the reference";
        std::string pattern = (std::filesystem::temp_directory_path() / "orvanta-wayland-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(pattern.data())) << "no runtime folder";
        runtimeDir = pattern;
        socket = "orvanta-" + std::to_string(getpid()) + "-" + std::to_string(scale());

        ChildProcess::Options options;
        options.setEnv = {desktop.displayVariable(), "XDG_RUNTIME_DIR=" + runtimeDir};
        options.unsetEnv = {"WAYLAND_DISPLAY"};
        options.stderrPath = runtimeDir + "/weston.log";
        options.limit = std::chrono::seconds(600);
        weston = ChildProcess({"weston", "--backend=x11-backend.so", "--use-pixman", "--scale=" + std::to_string(scale()),
                               "--width=" + std::to_string(outputWidth), "--height=" + std::to_string(outputHeight),
                               "--debug", "--idle-time=0", "--socket=" + socket},
                              options);
        output = desktop.waitFor(
            [&]() -> std::optional<TopWindow> {
                // Taken in by the window manager, not only mapped: while openbox takes a window in,
                // it shows it at the screen's corner and then moves it into its frame, and every
                // later look at the program goes through where weston's output was found here.
                auto w = desktop.windowWithClass("Weston Compositor");
                if (w && w->viewable && w->managed && std::filesystem::exists(runtimeDir + "/" + socket)) return w;
                return std::nullopt;
            },
            30s);
        ASSERT_TRUE(output) << "weston did not come up";
    }

    void TearDown() override {
        if (HasFailure() && run) std::cerr << "the program's standard error:\n" << programMessages() << "\n";
        // Every look at the program goes through where weston's output was when it came up: a
        // window that has moved since makes every later look read the screen around it.
        if (HasFailure() && output) {
            const auto now = desktop.windowWithClass("Weston Compositor");
            std::cerr << "weston's output came up at (" << output->x << ", " << output->y << ") " << output->width << "x"
                      << output->height << ", and is now ";
            if (now)
                std::cerr << "at (" << now->x << ", " << now->y << ") " << now->width << "x" << now->height
                          << (now->viewable ? "" : ", not viewable") << "\n";
            else
                std::cerr << "gone\n";
        }
        run.reset();
        weston.stop();
        // What the compositor said, for a failure's cause.
        if (HasFailure()) {
            std::ifstream log(runtimeDir + "/weston.log");
            std::cerr << "weston's log:\n" << log.rdbuf() << "\n";
        }
        std::error_code ignored;
        if (!runtimeDir.empty()) std::filesystem::remove_all(runtimeDir, ignored);
    }

    int scale() const { return GetParam(); }

    // The program's standard error without the protocol log libwayland writes there.
    std::string programMessages() const {
        std::istringstream all(run->errorOutput());
        std::string messages;
        for (std::string line; std::getline(all, line);)
            if (!(line.starts_with("[") && line.find('@') != std::string::npos)) messages += line + "\n";
        return messages;
    }

    // Requests to weston to start moving the window, from the protocol log.
    int moveRequests() const {
        const std::string all = run->errorOutput();
        int count = 0;
        for (auto at = all.find(".move(wl_seat@"); at != std::string::npos; at = all.find(".move(wl_seat@", at + 1))
            ++count;
        return count;
    }
    int side() const { return 400 * scale(); }

    // The program's frame on weston's output: the topmost row, then leftmost column, whose
    // pixel and the frame's other three corners show the background colour.
    std::optional<std::pair<int, int>> locateFrame() {
        const ScreenImage screen = desktop.grab(output->x, output->y, output->width, output->height);
        for (int y = 0; y + side() <= screen.height; ++y)
            for (int x = 0; x + side() <= screen.width; ++x)
                if (screen.at(x, y) == background && screen.at(x + side() - 1, y) == background &&
                    screen.at(x, y + side() - 1) == background && screen.at(x + side() - 1, y + side() - 1) == background)
                    return std::pair{output->x + x, output->y + y};
        return std::nullopt;
    }

    // Polls until `area` of the frame at the window's place shows what `view` shows there.
    bool seen(const FrameView& view, UnitArea area, const char* what, UnitArea skip = {}) {
        const std::string failure = frame.waitToSee(view, [this] { return run->grabWindow(); }, area, skip);
        if (!failure.empty()) ADD_FAILURE() << what << ": " << failure;
        return failure.empty();
    }

    // Weston draws the pointer into its output: for a look at the whole frame it goes to the
    // corner of the output farthest from the window.
    bool pointerAway() {
        const int left = run->window.x - output->x;
        const int top = run->window.y - output->y;
        const int x = left > output->width - left - side() ? 2 : output->width - 3;
        const int y = top > output->height - top - side() ? 2 : output->height - 3;
        return desktop.xdotool({"mousemove", std::to_string(output->x + x), std::to_string(output->y + y)});
    }

    // Starts the program and waits for its first frame, playing, at the output's scale wherever
    // weston placed it; the window's origin on the screen.
    std::optional<std::pair<int, int>> startAndFindTheFirstFrame() {
        AppRun::Options options;
        // libwayland's log of the program's requests tells when it asked weston to move the window.
        options.setEnv = {"WAYLAND_DISPLAY=" + socket, "XDG_RUNTIME_DIR=" + runtimeDir, "WAYLAND_DEBUG=client"};
        run = std::make_unique<AppRun>(&desktop, ORVANTA_EXECUTABLE, options);
        if (!run->process.started()) return std::nullopt;
        FrameView view = pausedAtStart(side());
        view.buttons[2].image = layout::pauseImage;
        frame.draw(view);
        return desktop.waitFor(
            [&]() -> std::optional<std::pair<int, int>> {
                const auto at = locateFrame();
                if (!at) {
                    firstFrameMiss = "no square of the background's colour at its corners";
                    return std::nullopt;
                }
                run->window.x = at->first;
                run->window.y = at->second;
                run->window.width = side();
                run->window.height = side();
                std::string where;
                if (const auto differing = frame.differing(run->grabWindow(), playPauseButton, {}, where); differing != 0) {
                    firstFrameMiss = "a frame at (" + std::to_string(at->first) + ", " + std::to_string(at->second) +
                                     ") whose pause button has " + std::to_string(differing) + " pixels differing, " + where;
                    return std::nullopt;
                }
                return at;
            },
            30s);
    }

    DesktopSession desktop{screenWidth, screenHeight};
    ReferenceFrame frame{400 * GetParam()};
    ChildProcess weston;
    std::optional<TopWindow> output;
    std::string runtimeDir;
    std::string socket;
    std::unique_ptr<AppRun> run;
    // What the last look for the first frame found instead.
    std::string firstFrameMiss;
};

TEST_P(WestonSession, TakesWaylandDrawsAtTheOutputScaleAndActs) {
    const auto origin = startAndFindTheFirstFrame();
    ASSERT_TRUE(origin) << "no frame of " << side() << " pixels on weston's output (last seen: " << firstFrameMiss
                        << "); standard error:\n" << programMessages();
    EXPECT_FALSE(desktop.windowWithClass("orvanta")) << "the program took X11 instead of Wayland";

    // Paused with the pointer away: the whole frame, pixel for pixel.
    ASSERT_TRUE(run->click(frame.pixel(25), frame.pixel(25)));
    ASSERT_TRUE(pointerAway());
    FrameView view = pausedAtStart(side());
    EXPECT_TRUE(seen(view, wholeFrame, "the paused frame", seekTrack));

    // Key 3, the wheel, and the next button.
    ASSERT_TRUE(run->key("3"));
    view.titleImage = layout::firstTitleImage + 2;
    EXPECT_TRUE(seen(view, titleStrip, "the third track's title after key 3"));
    ASSERT_TRUE(desktop.xdotool({"mousemove", std::to_string(run->window.x + frame.pixel(200)),
                                 std::to_string(run->window.y + frame.pixel(250)), "click", "4"}));
    view.knob = layout::knob(0.6f);
    EXPECT_TRUE(seen(view, volumeBar, "the knob one wheel step up"));
    ASSERT_TRUE(run->click(frame.pixel(105), frame.pixel(25)));
    view.titleImage = layout::firstTitleImage + 3;
    EXPECT_TRUE(seen(view, titleStrip, "the fourth track's title after the next button"));

    // Dragging the picture moves the window with the pointer.
    const int dx = 50 * scale();
    const int dy = 30 * scale();
    const int pressX = frame.pixel(200);
    const int pressY = frame.pixel(250);
    // Weston moves the window by how far the pointer goes after the program's request: the pointer
    // waits for it, as a busy program may take the press late.
    const int movesBefore = moveRequests();
    ASSERT_TRUE(run->dragWindow({{pressX, pressY}, {pressX + dx / 5, pressY + dy / 5}, {pressX + dx / 2, pressY + dy / 2}, {pressX + dx, pressY + dy}},
                                [&] { return moveRequests() > movesBefore; }))
        << "the program never asked weston to move the window";
    const auto moved = desktop.waitFor(
        [&]() -> std::optional<std::pair<int, int>> {
            const auto at = locateFrame();
            if (at && at->first == origin->first + dx && at->second == origin->second + dy) return at;
            return std::nullopt;
        },
        10s);
    EXPECT_TRUE(moved) << "the window did not follow the drag by (" << dx << ", " << dy << ")";

    ASSERT_TRUE(run->key("Escape"));
    EXPECT_EQ(run->process.waitExit(10s), 0);
    EXPECT_EQ(run->errorOutput().find("No plugins found"), std::string::npos) << programMessages();
}

// A compositor that stops answering for a moment (a busy machine, a stalled compositor) makes the
// program's swaps wait: once it answers again the frames go on by themselves, with no input.
TEST_P(WestonSession, FramesGoOnAfterTheCompositorStalled) {
    ASSERT_TRUE(startAndFindTheFirstFrame()) << "no frame (last seen: " << firstFrameMiss << "); standard error:\n" << programMessages();
    ASSERT_TRUE(pointerAway());
    const int compositor = weston.programId();
    ASSERT_GT(compositor, 0);
    ASSERT_EQ(kill(compositor, SIGSTOP), 0);
    // Long enough for several swaps to wait their longest.
    const std::size_t stalledAt = run->capturedFrames();
    desktop.waitFor([&] { return run->capturedFrames() >= stalledAt + 44100; }, 20s);
    ASSERT_EQ(kill(compositor, SIGCONT), 0);

    // The picture's halves pulse with the music: frames that go on keep changing the window.
    waitMilliseconds(500);
    const ScreenImage after = run->grabWindow();
    const bool changed = desktop.waitFor([&] { return run->grabWindow().rgb != after.rgb; }, 20s);
    EXPECT_TRUE(changed) << "the window stood still after the compositor came back";
    run->process.signal(SIGTERM);
    EXPECT_EQ(run->process.waitExit(10s), 0);
}

// Minimised, the window is hidden without a word to the program and its frames are withheld:
// the music plays on and a termination signal still ends the program through its teardown.
TEST_P(WestonSession, MinimisedItPlaysOnAndEndsOnATerminationSignal) {
    ASSERT_TRUE(startAndFindTheFirstFrame()) << "no frame (last seen: " << firstFrameMiss << "); standard error:\n" << programMessages();
    ASSERT_TRUE(run->click(frame.pixel(345), frame.pixel(25)));
    EXPECT_TRUE(desktop.waitFor([&] { return !locateFrame().has_value(); }, 10s)) << "the window is still shown";
    const std::size_t minimised = run->capturedFrames();
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (run->capturedFrames() < minimised + 2 * 44100 && std::chrono::steady_clock::now() < deadline)
        waitMilliseconds(100);
    EXPECT_GE(run->capturedFrames(), minimised + 2 * 44100) << "the music stopped";
    run->process.signal(SIGTERM);
    EXPECT_EQ(run->process.waitExit(10s), 0);
}

INSTANTIATE_TEST_SUITE_P(OutputScale, WestonSession, ::testing::Values(1, 2),
                         [](const auto& param) { return "scale" + std::to_string(param.param); });

}  // namespace
