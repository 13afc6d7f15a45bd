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

#include <cstdlib>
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
        cameUpAt = "(" + std::to_string(output->x) + ", " + std::to_string(output->y) + ") " + std::to_string(output->width) +
                   "x" + std::to_string(output->height);
    }

    void TearDown() override {
        if (HasFailure() && run) std::cerr << "the program's standard error:\n" << programMessages() << "\n";
        if (HasFailure() && output) {
            const auto now = desktop.windowWithClass("Weston Compositor");
            std::cerr << "weston's output came up at " << cameUpAt << ", moved " << (outputMoves.empty() ? "never" : outputMoves)
                      << ", and is now ";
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

    // Weston's output window where it is now. On Wayland the program has no X window the test
    // could find again: every look at it and every action goes through this window, which the
    // window manager may move at any time (taking it into its frame late on a busy machine,
    // placing it elsewhere). Each move seen is noted for a failure's message; a window gone or
    // hidden gives nothing, and no look or action can reach the program then.
    std::optional<TopWindow> outputNow() {
        const auto now = desktop.windowWithClass("Weston Compositor");
        if (!now || !now->viewable) {
            outputLost = now ? "weston's output window is no longer viewable" : "weston's output window is gone";
            return std::nullopt;
        }
        outputLost.clear();
        if (now->x != output->x || now->y != output->y)
            outputMoves += (outputMoves.empty() ? "" : ", ") + std::string("from (") + std::to_string(output->x) + ", " +
                           std::to_string(output->y) + ") to (" + std::to_string(now->x) + ", " + std::to_string(now->y) + ")";
        output = now;
        return now;
    }

    // The program's frame on weston's output, relative to the output: the topmost row, then
    // leftmost column, whose pixel and the frame's other three corners show the background colour.
    std::optional<std::pair<int, int>> locateFrame() {
        if (!outputNow()) return std::nullopt;
        const ScreenImage screen = desktop.grab(output->x, output->y, output->width, output->height);
        for (int y = 0; y + side() <= screen.height; ++y)
            for (int x = 0; x + side() <= screen.width; ++x)
                if (screen.at(x, y) == background && screen.at(x + side() - 1, y) == background &&
                    screen.at(x, y + side() - 1) == background && screen.at(x + side() - 1, y + side() - 1) == background)
                    return std::pair{x, y};
        return std::nullopt;
    }

    // The program's client area on the screen now: its place on the output, found with the first
    // frame and moved by the drag, on the output window where that is now.
    std::optional<TopWindow> programWindow() {
        if (!frameOnOutput || !outputNow()) return std::nullopt;
        TopWindow w;
        w.x = output->x + frameOnOutput->first;
        w.y = output->y + frameOnOutput->second;
        w.width = side();
        w.height = side();
        w.viewable = true;
        return w;
    }

    // Polls until `area` of the frame at the window's place shows what `view` shows there.
    bool seen(const FrameView& view, UnitArea area, const char* what, UnitArea skip = {}) {
        const std::string failure = frame.waitToSee(view, [this] { return run->grabWindow(); }, area, skip);
        if (!failure.empty()) ADD_FAILURE() << what << ": " << failure << (outputLost.empty() ? "" : "; " + outputLost);
        return failure.empty();
    }

    // Weston draws the pointer into its output: for a look at the whole frame it goes to the
    // corner of the output farthest from the window.
    bool pointerAway() {
        if (!outputNow() || !frameOnOutput) return false;
        const auto [left, top] = *frameOnOutput;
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
        options.locate = [this] { return programWindow(); };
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
                frameOnOutput = at;
                std::string where;
                if (const auto differing = frame.differing(run->grabWindow(), playPauseButton, {}, where); differing != 0) {
                    firstFrameMiss = "a frame at (" + std::to_string(at->first) + ", " + std::to_string(at->second) +
                                     ") on the output whose pause button has " + std::to_string(differing) + " pixels differing, " + where;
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
    // The program's frame's top left on weston's output, once found.
    std::optional<std::pair<int, int>> frameOnOutput;
    // Where weston's output window came up, each move of it seen since, and why it is out of reach
    // (empty while it is not).
    std::string cameUpAt;
    std::string outputMoves;
    std::string outputLost;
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
    ASSERT_TRUE(run->click(frame.pixel(200), frame.pixel(250), 4));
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
    EXPECT_TRUE(moved) << "the window did not follow the drag by (" << dx << ", " << dy << ")"
                       << (outputLost.empty() ? "" : "; " + outputLost);
    if (moved) frameOnOutput = moved;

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
    EXPECT_TRUE(desktop.waitFor([&] { return outputNow() && !locateFrame(); }, 10s)) << "the window is still shown";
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

class WestonSessionMovedOutput : public WestonSession {};

// The window manager moves weston's output window after the test has found the program on it (a
// window taken into its frame late on a busy machine, one placed elsewhere): the frame, the clicks
// and the keys follow it there. Moved clear of where it was, a look at the old place would read the
// screen around it and a click there would reach nothing.
TEST_P(WestonSessionMovedOutput, LooksAndActionsFollowTheOutputWindow) {
    ASSERT_TRUE(startAndFindTheFirstFrame()) << "no frame (last seen: " << firstFrameMiss << "); standard error:\n" << programMessages();
    const TopWindow before = *output;
    // openbox puts the frame's corner where it is asked, the client inside its border and title bar.
    const int frameX = before.x < screenWidth / 2 ? screenWidth - before.width - 20 : 0;
    const int frameY = before.y < screenHeight / 2 ? screenHeight - before.height - 40 : 0;
    ASSERT_TRUE(desktop.xdotool({"windowmove", std::to_string(before.id), std::to_string(frameX), std::to_string(frameY)}));
    const auto after = desktop.waitFor(
        [&]() -> std::optional<TopWindow> {
            auto w = desktop.windowWithClass("Weston Compositor");
            if (w && w->viewable && (w->x != before.x || w->y != before.y)) return w;
            return std::nullopt;
        },
        20s);
    ASSERT_TRUE(after) << "openbox did not move weston's output window from (" << before.x << ", " << before.y << ")";
    // Clear of the program's frame as it was: no look at the old place can pass by chance.
    ASSERT_TRUE(std::abs(after->x - before.x) >= side() || std::abs(after->y - before.y) >= side())
        << "weston's output window moved only from (" << before.x << ", " << before.y << ") to (" << after->x << ", "
        << after->y << ")";

    ASSERT_TRUE(run->click(frame.pixel(25), frame.pixel(25)));
    ASSERT_TRUE(pointerAway());
    FrameView view = pausedAtStart(side());
    EXPECT_TRUE(seen(view, wholeFrame, "the paused frame on the moved output", seekTrack));
    ASSERT_TRUE(run->click(frame.pixel(105), frame.pixel(25)));
    view.titleImage = layout::firstTitleImage + 1;
    EXPECT_TRUE(seen(view, titleStrip, "the second track's title after the next button"));
    ASSERT_TRUE(run->key("Escape"));
    EXPECT_EQ(run->process.waitExit(10s), 0);
}

INSTANTIATE_TEST_SUITE_P(OutputScale, WestonSessionMovedOutput, ::testing::Values(1),
                         [](const auto& param) { return "scale" + std::to_string(param.param); });

}  // namespace
