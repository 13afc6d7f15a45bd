/*
 * Brings up a private X server and window manager, then inspects and drives what runs on that
 * display. The constructor works in strict order: the server reports its display number through a
 * pipe, the session connects and publishes resources, and then the window manager starts. A failed
 * step leaves its reason in failureText. Window searches walk the live window tree on each call,
 * while xdotool() acts through a separate process. The one Xlib connection is shared by all
 * queries and also collects the events that moveRequests() counts.
 */
#include "desktop/desktop_session.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <thread>

void waitMilliseconds(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

namespace {

// Xlib reports protocol errors through a process-wide handler; a window that vanishes while it
// is inspected is normal here, not a reason to exit.
int ignoreXError(Display*, XErrorEvent*) { return 0; }

// Returns the raw bytes of a property, or nothing when the window lacks it or has vanished. The
// length limit counts 32-bit units, so 1 << 16 reads at most 256 KiB.
std::optional<std::vector<unsigned char>> property(Display* d, Window w, Atom name, Atom type) {
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, w, name, 0, 1 << 16, False, type, &actualType, &format, &count, &after, &data) != Success ||
        !data || actualType == None) {
        if (data) XFree(data);
        return std::nullopt;
    }
    // Xlib hands out format 32 items as longs, whatever their size on the wire: with 8-byte longs,
    // two items take 16 bytes, not 8.
    const std::size_t bytes = count * static_cast<std::size_t>(format == 32 ? sizeof(long) : format / 8);
    std::vector<unsigned char> result(data, data + bytes);
    XFree(data);
    return result;
}

}  // namespace

std::array<int, 3> ScreenImage::at(int px, int py) const {
    // No real channel value is negative, so a pixel outside the image cannot be mistaken for a
    // colour.
    if (px < 0 || py < 0 || px >= width || py >= height) return {-1, -1, -1};
    // In an image 10 pixels wide, pixel (2, 1) starts at byte (1 * 10 + 2) * 3 = 36.
    const std::size_t i = (static_cast<std::size_t>(py) * static_cast<std::size_t>(width) + static_cast<std::size_t>(px)) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

DesktopSession::DesktopSession(int width, int height, const std::string& resources) {
    int fds[2];
    // Close-on-exec keeps both ends out of other children; the server gets the write end through
    // inheritFd.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        failureText = "no pipe for the display number";
        return;
    }
    ChildProcess::Options serverOptions;
    serverOptions.inheritFd = fds[1];
    // The default of 120 s could end the server in the middle of a long test.
    serverOptions.limit = std::chrono::seconds(600);
    server = ChildProcess({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                           std::to_string(width) + "x" + std::to_string(height) + "x24", "-nolisten", "tcp",
                           "-noreset"},
                          serverOptions);
    // With our copy of the write end closed, the pipe ends as soon as the server dies, and the
    // read below fails at once instead of waiting out its limit.
    close(fds[1]);
    const std::string number = readFirstLine(fds[0], std::chrono::seconds(20));
    close(fds[0]);
    if (number.empty()) {
        failureText = "Xvfb did not report a display";
        return;
    }
    displayName = ":" + number;
    XSetErrorHandler(ignoreXError);
    display = XOpenDisplay(displayName.c_str());
    if (!display) {
        failureText = "cannot open display " + displayName;
        return;
    }
    // Requests to the window manager are sent to the root window for its substructure: selecting
    // that lets moveRequests() see them too.
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    if (!resources.empty()) {
        XChangeProperty(display, DefaultRootWindow(display), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(resources.data()), static_cast<int>(resources.size()));
        // The server must have the resources before the first client starts, since clients
        // commonly read them once, on connecting.
        XSync(display, False);
    }

    ChildProcess::Options wmOptions;
    wmOptions.setEnv = {displayVariable()};
    wmOptions.limit = std::chrono::seconds(600);
    windowManager = ChildProcess({"openbox", "--sm-disable"}, wmOptions);
    // A window manager announces itself with _NET_SUPPORTING_WM_CHECK on the root window.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    windowManagerReady = waitFor(
        [&] { return property(display, DefaultRootWindow(display), check, XA_WINDOW).has_value(); },
        std::chrono::seconds(20));
    if (!windowManagerReady) failureText = "openbox did not come up on " + displayName;
}

DesktopSession::~DesktopSession() {
    // The connection must be closed while the server still runs: Xlib's default reaction to a lost
    // connection is to exit the process.
    windowManager.stop();
    if (display) XCloseDisplay(display);
    server.stop();
}

std::vector<TopWindow> DesktopSession::windows() {
    std::vector<TopWindow> found;
    if (!display) return found;
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const Atom wmState = XInternAtom(display, "WM_STATE", False);
    const Window root = DefaultRootWindow(display);

    // Visits a window before its children, so `found` lists parents first. The walk has to go deep
    // because a window manager usually reparents client windows into frames of its own.
    std::function<void(Window)> visit = [&](Window w) {
        XClassHint hint{nullptr, nullptr};
        const bool hasClass = XGetClassHint(display, w, &hint) != 0;
        std::string title;
        if (auto name = property(display, w, netName, utf8)) {
            title.assign(name->begin(), name->end());
        } else if (auto plain = property(display, w, XA_WM_NAME, AnyPropertyType)) {
            title.assign(plain->begin(), plain->end());
        }
        // A window with neither class nor title is left out, but its children are still visited
        // below.
        if (hasClass || !title.empty()) {
            TopWindow t;
            t.id = w;
            t.title = title;
            if (hint.res_name) t.instanceName = hint.res_name;
            if (hint.res_class) t.className = hint.res_class;
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display, w, &attributes)) {
                t.width = attributes.width;
                t.height = attributes.height;
                t.viewable = attributes.map_state == IsViewable;
                Window child = 0;
                // The attributes give a position relative to the parent, which may be a frame;
                // translating the window's own origin gives root coordinates.
                XTranslateCoordinates(display, w, root, 0, 0, &t.x, &t.y, &child);
            }
            // The first long of WM_STATE is the state. The size check keeps a short or empty
            // property from being read past its end.
            if (auto state = property(display, w, wmState, wmState); state && state->size() >= sizeof(long)) {
                t.managed = true;
                t.iconic = *reinterpret_cast<const long*>(state->data()) == IconicState;
            }
            found.push_back(t);
        }
        if (hint.res_name) XFree(hint.res_name);
        if (hint.res_class) XFree(hint.res_class);
        Window rootReturn = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display, w, &rootReturn, &parent, &children, &count)) {
            for (unsigned i = 0; i < count; ++i) visit(children[i]);
            if (children) XFree(children);
        }
    };
    visit(root);
    return found;
}

std::optional<TopWindow> DesktopSession::windowWithClass(const std::string& className) {
    for (const TopWindow& w : windows())
        if (w.className == className) return w;
    return std::nullopt;
}

std::optional<TopWindow> DesktopSession::windowWithTitle(const std::string& title) {
    for (const TopWindow& w : windows())
        if (w.title == title) return w;
    return std::nullopt;
}

// Returns an empty image when the server refuses the rectangle, for example one that reaches off
// the screen; at() then answers -1 for any pixel.
ScreenImage DesktopSession::grab(int x, int y, int width, int height) {
    ScreenImage image;
    if (!display) return image;
    XImage* x11 = XGetImage(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!x11) return image;
    image.x = x;
    image.y = y;
    image.width = width;
    image.height = height;
    image.rgb.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    // Shifts the mask down to its lowest set bit, then scales the channel to 0..255. Mask 0xf800
    // gives shift 11 and mask 31, so a raw value of 16 becomes 16 * 255 / 31 = 131. An empty mask
    // gives 0.
    auto channel = [](unsigned long pixel, unsigned long mask) {
        int shift = 0;
        while (mask && !(mask & 1)) {
            mask >>= 1;
            ++shift;
        }
        return static_cast<std::uint8_t>(((pixel >> shift) & mask) * 255 / (mask ? mask : 1));
    };
    std::size_t i = 0;
    for (int py = 0; py < height; ++py)
        for (int px = 0; px < width; ++px) {
            const unsigned long p = XGetPixel(x11, px, py);
            image.rgb[i++] = channel(p, x11->red_mask);
            image.rgb[i++] = channel(p, x11->green_mask);
            image.rgb[i++] = channel(p, x11->blue_mask);
        }
    XDestroyImage(x11);
    return image;
}

bool DesktopSession::xdotool(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    ChildProcess::Options options;
    options.setEnv = {displayVariable()};
    const auto code = runCommand(argv, options);
    // Passing False keeps queued events; discarding them would lose requests that moveRequests()
    // has yet to count.
    if (display) XSync(display, False);
    // An overrun or a failed start gives an empty optional, which never equals 0.
    return code == 0;
}

// Drains the event queue and adds to a running total, so two requests followed by one more give 2,
// then 3. Other events are thrown away here. Needs an open display.
int DesktopSession::moveRequests() {
    const Atom moveResize = XInternAtom(display, "_NET_WM_MOVERESIZE", False);
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == ClientMessage && event.xclient.message_type == moveResize) ++moveRequestCount;
    }
    return moveRequestCount;
}
