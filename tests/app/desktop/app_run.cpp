#include "desktop/app_run.h"

#include "core/resources.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

AppRun::AppRun(DesktopSession* session, const std::string& executable, const Options& options)
    : desktop(session), mainWindowTitle(options.mainWindowTitle), locate(options.locate) {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvanta-e2e-XXXXXX").string();
    if (mkdtemp(pattern.data())) folder = pattern;

    ChildProcess::Options child;
    child.setEnv = options.setEnv;
    child.unsetEnv = options.unsetEnv;
    // The program is never to land on the desktop of whoever runs the tests.
    // Nor on the session bus of whoever runs them: a test that wants one passes its own.
    child.unsetEnv.insert(child.unsetEnv.end(),
                          {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"});
    if (desktop) child.setEnv.push_back(desktop->displayVariable());
    if (options.captureAudio) {
        child.setEnv.push_back("SDL_AUDIODRIVER=disk");
        child.setEnv.push_back("SDL_DISKAUDIOFILE=" + folder + "/audio.raw");
    }
    child.stderrPath = folder + "/stderr.txt";
    child.stdoutPath = folder + "/stdout.txt";
    child.limit = std::chrono::seconds(180);
    std::vector<std::string> argv = options.launcher;
    argv.push_back(executable);
    process = ChildProcess(argv, child);
}

AppRun::~AppRun() {
    process.stop();
    if (!folder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
}

std::size_t AppRun::capturedFrames() const {
    struct stat st {};
    if (stat((folder + "/audio.raw").c_str(), &st) != 0) return 0;
    return static_cast<std::size_t>(st.st_size) / 4;
}

StereoCapture AppRun::capture() const { return StereoCapture::readRaw(folder + "/audio.raw"); }

std::string AppRun::errorOutput() const {
    std::ifstream in(folder + "/stderr.txt");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::optional<TopWindow> AppRun::waitForMainWindow(std::chrono::milliseconds limit) {
    if (!desktop) return std::nullopt;
    auto found = desktop->waitFor(
        [&]() -> std::optional<TopWindow> {
            auto w = findMainWindow();
            if (w && w->viewable) return w;
            return std::nullopt;
        },
        limit);
    if (found) window = *found;
    return found;
}

ScreenImage AppRun::grabWindow() {
    followWindow();
    return desktop->grab(window.x, window.y, window.width, window.height);
}

std::optional<TopWindow> AppRun::findMainWindow() {
    if (locate) return locate();
    return mainWindowTitle.empty() ? desktop->windowWithClass("orvanta") : desktop->windowWithTitle(mainWindowTitle);
}

// The window manager may move a window at any time (taking it into its frame late, placing it
// elsewhere): every look and every action starts from where the window is now.
void AppRun::followWindow() {
    if (auto w = findMainWindow()) window = *w;
}

// One xdotool run sends its steps in order. "mousemove --sync" is not used: it waits for the
// pointer to leave where it was, which never happens when it is already at the target.
bool AppRun::click(int x, int y, int button) {
    followWindow();
    return desktop->xdotool(
        {"mousemove", std::to_string(window.x + x), std::to_string(window.y + y), "click", std::to_string(button)});
}

std::vector<std::string> AppRun::pointerSteps(const std::vector<std::pair<int, int>>& points, std::size_t from,
                                              std::size_t to) const {
    std::vector<std::string> steps;
    for (std::size_t i = from; i < to && i < points.size(); ++i)
        steps.insert(steps.end(), {"mousemove", std::to_string(window.x + points[i].first),
                                   std::to_string(window.y + points[i].second), "sleep", "0.2"});
    return steps;
}

bool AppRun::drag(const std::vector<std::pair<int, int>>& points) {
    followWindow();
    std::vector<std::string> steps = pointerSteps(points, 0, 1);
    steps.insert(steps.end(), {"mousedown", "1", "sleep", "0.2"});
    const auto rest = pointerSteps(points, 1, points.size());
    steps.insert(steps.end(), rest.begin(), rest.end());
    steps.insert(steps.end(), {"mouseup", "1"});
    return desktop->xdotool(steps);
}

bool AppRun::dragWindow(const std::vector<std::pair<int, int>>& points) {
    const int before = desktop->moveRequests();
    return dragWindow(points, [&] { return desktop->moveRequests() > before; });
}

bool AppRun::dragWindow(const std::vector<std::pair<int, int>>& points, const std::function<bool()>& moveAsked) {
    // Once, at the press: the steps after it are where the window was when it was taken.
    followWindow();
    std::vector<std::string> press = pointerSteps(points, 0, 1);
    press.insert(press.end(), {"mousedown", "1"});
    if (!desktop->xdotool(press)) return false;
    // The window follows the pointer only from the moment the program, having taken the press,
    // asks the window manager to move it: however late a busy program does that, the pointer
    // waits for it.
    const auto asked = desktop->waitFor(
        [&]() -> std::optional<bool> {
            if (moveAsked()) return true;
            return std::nullopt;
        },
        std::chrono::seconds(20));
    std::vector<std::string> steps = pointerSteps(points, 1, points.size());
    steps.insert(steps.end(), {"mouseup", "1"});
    return desktop->xdotool(steps) && asked.has_value();
}

bool AppRun::key(const std::string& keys) { return desktop->xdotool({"key", keys}); }

double opaqueDifference(const ScreenImage& screen, int x, int y, const RgbaImage& image) {
    double sum = 0.0;
    long count = 0;
    for (std::uint32_t iy = 0; iy < image.height; ++iy)
        for (std::uint32_t ix = 0; ix < image.width; ++ix) {
            const std::uint8_t* p = &image.pixels[(iy * image.width + ix) * 4];
            if (p[3] < 250) continue;
            const auto s = screen.at(x + static_cast<int>(ix), y + static_cast<int>(iy));
            if (s[0] < 0) continue;
            sum += std::abs(s[0] - p[0]) + std::abs(s[1] - p[1]) + std::abs(s[2] - p[2]);
            ++count;
        }
    return count > 0 ? sum / (3.0 * static_cast<double>(count)) : 1e9;
}

RgbaImage embeddedImage(unsigned id) {
    RgbaImage image;
    ByteBuffer bytes;
    PngMemoryReader reader;
    if (loadResource(id, "PNG", bytes)) reader.decodePng(bytes, image);
    return image;
}

int closestImage(const ScreenImage& screen, int x, int y, const std::vector<const RgbaImage*>& candidates) {
    int best = -1;
    double bestDifference = 1e18;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const double d = opaqueDifference(screen, x, y, *candidates[i]);
        if (d < bestDifference) {
            bestDifference = d;
            best = static_cast<int>(i);
        }
    }
    return bestDifference < 255.0 / 6 ? best : -1;
}

int knobLeftEdge(const ScreenImage& screen) {
    auto white = [&](int x, int y) {
        const auto p = screen.at(x, y);
        return p[0] >= 235 && p[1] >= 235 && p[2] >= 235;
    };
    for (int x = 150; x < 250; ++x) {
        bool column = true;
        for (int y = 15; y < 35 && column; ++y) column = white(x, y) && white(x + 1, y);
        if (column) return x;
    }
    return -1;
}

int progressFillWidth(const ScreenImage& screen) {
    // The fill is drawn in 0.7 grey (178); the track under it is dark (51, 51, 64).
    auto grey = [&](int x) {
        for (int y = 50; y < 54; ++y) {
            const auto p = screen.at(x, y);
            if (std::abs(p[0] - 178) > 8 || std::abs(p[1] - 178) > 8 || std::abs(p[2] - 178) > 8) return false;
        }
        return true;
    };
    int x = 10;
    while (x < 390 && grey(x)) ++x;
    return x - 10;
}
