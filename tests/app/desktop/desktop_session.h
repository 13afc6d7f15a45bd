#pragma once
// A private X display (Xvfb, on a display number of its own) with a window manager (openbox),
// for end-to-end tests of the real executable: finding windows, grabbing the screen and sending
// real input through xdotool.
#include "desktop/child_process.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using Display = struct _XDisplay;

void waitMilliseconds(int ms);

struct ScreenImage {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // rows top first, 3 bytes a pixel

    // Pixel at screen coordinates relative to (x, y).
    std::array<int, 3> at(int px, int py) const;
};

struct TopWindow {
    unsigned long id = 0;
    std::string title;  // _NET_WM_NAME, else WM_NAME
    std::string instanceName;
    std::string className;
    int x = 0;  // client area on the root window
    int y = 0;
    int width = 0;
    int height = 0;
    bool viewable = false;
    bool iconic = false;  // the window manager has minimised it
    bool managed = false;  // the window manager has taken it in (it set WM_STATE)
};

class DesktopSession {
public:
    static constexpr int screenWidth = 1024;
    static constexpr int screenHeight = 768;

    // Starts the server and the window manager and waits until both serve; ok() tells. The
    // screen is `width` × `height` pixels; `resources`, when not empty, is the X resource
    // database the session publishes to its clients (e.g. "Xft.dpi: 192\n"), as a desktop's
    // settings daemon does.
    explicit DesktopSession(int width = screenWidth, int height = screenHeight, const std::string& resources = {});
    ~DesktopSession();
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

    bool ok() const { return display != nullptr && windowManagerReady; }
    // Why the session is not ok.
    const std::string& failure() const { return failureText; }
    // "DISPLAY=:N", for the environment of a child.
    std::string displayVariable() const { return "DISPLAY=" + displayName; }

    // Every client window whose title or class matches, among all windows on the display.
    std::vector<TopWindow> windows();
    std::optional<TopWindow> windowWithClass(const std::string& className);
    std::optional<TopWindow> windowWithTitle(const std::string& title);
    // Polls until `find` gives a window or `limit` has passed.
    template <typename Find>
    auto waitFor(Find&& find, std::chrono::milliseconds limit) -> decltype(find());

    ScreenImage grab(int x, int y, int width, int height);

    // How many times since the session started a program has asked the window manager to move
    // one of its windows with the pointer (_NET_WM_MOVERESIZE), as a press on a window's own
    // caption does.
    int moveRequests();

    // Runs xdotool with `args` on this display; true when it succeeded.
    bool xdotool(const std::vector<std::string>& args);

private:
    std::string displayName;
    Display* display = nullptr;
    bool windowManagerReady = false;
    int moveRequestCount = 0;
    std::string failureText;
    ChildProcess server;
    ChildProcess windowManager;
};

template <typename Find>
auto DesktopSession::waitFor(Find&& find, std::chrono::milliseconds limit) -> decltype(find()) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        auto found = find();
        if (found || std::chrono::steady_clock::now() >= deadline) return found;
        waitMilliseconds(50);
    }
}

