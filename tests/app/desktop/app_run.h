#pragma once
// One run of the real executable on a desktop session, with SDL's disk audio driver writing what
// it plays to a file in a scratch folder of its own, and helpers for seeing and hearing it.
#include "desktop/desktop_session.h"
#include "support/wav_analysis.h"

#include "gfx/png_decoder.h"

#include <functional>
#include <string>
#include <vector>

class AppRun {
public:
    struct Options {
        std::vector<std::string> setEnv;
        std::vector<std::string> unsetEnv;
        // Plays into the capture file; false leaves the audio driver to setEnv.
        bool captureAudio = true;
        // The command that runs the executable (e.g. {"wine"}); empty runs it itself.
        std::vector<std::string> launcher;
        // The main window's title; empty finds the main window by its class "orvanta".
        std::string mainWindowTitle;
        // Where the program's client area is on the screen now, for a program without an X window
        // of its own (on Wayland it is found through the compositor's output window); unset, the X
        // window by its title or class. Looked up anew before each grab and each pointer action.
        std::function<std::optional<TopWindow>()> locate;
    };

    // `desktop` may be null: the program then starts without any display.
    AppRun(DesktopSession* session, const std::string& executable, const Options& options);
    AppRun(DesktopSession* session, const std::string& executable) : AppRun(session, executable, Options{}) {}
    ~AppRun();
    AppRun(const AppRun&) = delete;
    AppRun& operator=(const AppRun&) = delete;

    ChildProcess process;

    // Frames written to the capture file so far.
    std::size_t capturedFrames() const;
    StereoCapture capture() const;
    std::string errorOutput() const;
    // The process id of the program itself (not of the `timeout` around it); 0 if unknown.
    int programPid() const { return process.programId(); }

    // The main window once it is shown (class "orvanta" or the title asked for, viewable) within
    // `limit`.
    std::optional<TopWindow> waitForMainWindow(std::chrono::milliseconds limit);
    // The client area as it is on the screen now (400 × 400 at scale 1).
    ScreenImage grabWindow();
    // Real pointer input at client coordinates of the main window, wherever it is when the
    // action starts.
    bool click(int x, int y, int button = 1);
    // Presses the left button at the first point, moves through the others and releases it
    // there, pausing between steps as a hand would, so the program sees each step on its own.
    bool drag(const std::vector<std::pair<int, int>>& points);
    // The same on the window's own caption: the steps after the press wait until the program has
    // asked the window manager to move the window; false when it never does. `moveAsked` tells
    // whether it has (by default: the X window manager has seen a move request since the press).
    bool dragWindow(const std::vector<std::pair<int, int>>& points);
    bool dragWindow(const std::vector<std::pair<int, int>>& points, const std::function<bool()>& moveAsked);
    bool key(const std::string& keys);

    TopWindow window;

private:
    std::optional<TopWindow> findMainWindow();
    // Takes the main window's place as it is now into `window`; kept as it was when not found.
    void followWindow();
    // xdotool steps moving the pointer through points [from, to) at client coordinates.
    std::vector<std::string> pointerSteps(const std::vector<std::pair<int, int>>& points, std::size_t from,
                                          std::size_t to) const;

    DesktopSession* desktop;
    std::string mainWindowTitle;
    std::function<std::optional<TopWindow>()> locate;
    std::string folder;
};

// Mean absolute RGB difference between the screen at client (x, y) and `image` drawn there,
// over the image's opaque pixels (alpha ≥ 250); a large value when it has none.
double opaqueDifference(const ScreenImage& screen, int x, int y, const RgbaImage& image);

// The embedded PNG `id` of the test executable, decoded.
RgbaImage embeddedImage(unsigned id);

// The index in `candidates` of the image that the screen at (x, y) shows: the one it resembles
// most, provided their opaque pixels differ by less than a sixth of the range; -1 for none.
int closestImage(const ScreenImage& screen, int x, int y, const std::vector<const RgbaImage*>& candidates);

// The left edge of the volume knob: the first column from x 150 on whose two pixels are white
// from y 15 to 34; -1 when there is none.
int knobLeftEdge(const ScreenImage& screen);
// The progress fill's width: light grey pixels from x 10 on along the seek track's rows.
int progressFillWidth(const ScreenImage& screen);
