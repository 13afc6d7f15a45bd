// The shell's own logic without a player: centring, picking the icon image, and the translation
// of SDL's events into window messages (on SDL's offscreen video driver, events pushed into its
// queue).
#include "app/app.h"
#include "app/window_icon.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The origin is half of what the extent leaves beside the window, 400 pixels wide when no second
// argument is given: (1024 - 400) / 2 = 312. An extent smaller than the window gives a negative
// origin, so the window overhangs both edges evenly instead of being pushed to 0.
TEST(CentredOrigin, TruncatesTowardZero) {
    // The odd differences below zero pin the rounding: 399 gives -1 / 2 = 0 and 397 gives -3 / 2 =
    // -1. Rounding down, as an arithmetic shift would, gives -1 and -2 and fails here.
    const struct {
        int extent;
        int origin;
    } cases[] = {{1024, 312}, {768, 184}, {401, 0}, {400, 0}, {399, 0}, {398, -1}, {397, -1}, {0, -200}, {1, -199}};
    for (const auto& c : cases) EXPECT_EQ(centredOrigin(c.extent), c.origin) << "extent " << c.extent;
    EXPECT_EQ(centredOrigin(1920, 800), 560) << "a window at scale 2";
    EXPECT_EQ(centredOrigin(1080, 500), 290) << "a window at scale 1.25";
}

// Where the window system counts physical pixels (SDL's offscreen driver, as X11), the window is
// round(400 × scale) of them, its drawable as large, and every physical pixel maps into the
// window's own 400 units. A value that is no scale is reported and leaves scale 1.
TEST(DesktopScale, WindowSizeDrawableAndPointerUnitsFollowTheScale) {
    // Three kinds of value end at side 400: a real scale of 1, values that are reported and
    // ignored (too small, too large, trailing text), and the empty string, which counts as unset
    // and must stay silent.
    const struct {
        const char* value;
        int side;
        bool reported;
    } cases[] = {{"1", 400, false}, {"1.25", 500, false}, {"1.5", 600, false}, {"1.75", 700, false},
                 {"2", 800, false}, {"2.5", 1000, false}, {"3", 1200, false}, {"0.5", 400, true},
                 {"9", 400, true},  {"2x", 400, true},     {"", 400, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("ORVANTA_SCALE=") + c.value);
        // Set before initVideo, because the complaint about a bad value is expected on standard
        // error during that call, which is why the capture encloses it alone.
        setenv("ORVANTA_SCALE", c.value, 1);
        ::testing::internal::CaptureStderr();
        ASSERT_TRUE(platform::initVideo()) << SDL_GetError();
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(said.find("ORVANTA_SCALE") != std::string::npos, c.reported) << said;
        EXPECT_EQ(platform::windowUnits(appClientSize), c.side);
        platform::WindowHandle window = platform::createWindow("probe", 0, 0, c.side, c.side);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        const platform::DrawableSize drawable = platform::drawableSize(window);
        EXPECT_EQ(drawable.width, c.side);
        EXPECT_EQ(drawable.height, c.side);
        // Each unit takes the same share of pixels, and the last pixel is in the last unit.
        EXPECT_EQ(platform::windowPoints(0), 0);
        // At scale 1.25 the last pixel is 499, and 499 / 1.25 = 399.2 must come out as 399.
        // Rounding up would give 400, one unit outside the window.
        EXPECT_EQ(platform::windowPoints(c.side - 1), appClientSize - 1);
        EXPECT_EQ(platform::windowPoints(c.side / 2), appClientSize / 2);
        // At scale 2 pixel -1 is unit -0.5. Truncation would make that 0, a place inside the
        // window, so the conversion has to round down.
        EXPECT_EQ(platform::windowPoints(-1), -1) << "left of the window stays left of it";
        // The window goes before the video system that owns it, and both go in each round so that
        // the next initVideo starts afresh with the next value.
        platform::destroyWindow(window);
        platform::quitVideo();
    }
    // The environment belongs to the whole process: a scale left behind would reach the later
    // tests that start video and expect a 400 by 400 window.
    unsetenv("ORVANTA_SCALE");
}

// An icon file with one entry per (size, png) pair; each image is its PNG signature (or a bitmap
// header) followed by the size byte, so the test can tell which one came back.
std::vector<std::uint8_t> iconFile(const std::vector<std::pair<int, bool>>& entries) {
    static constexpr std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Six header bytes in little-endian pairs: zero, the type (1 for an icon) and the number of
    // entries.
    std::vector<std::uint8_t> file = {0, 0, 1, 0, static_cast<std::uint8_t>(entries.size()), 0};
    const std::size_t imageBytes = 9;
    // Images start right after the directory of 16-byte entries: at byte 22 for one entry, at byte
    // 70 for four.
    std::size_t offset = 6 + entries.size() * 16;
    for (const auto& [size, png] : entries) {
        // A width or height byte cannot hold 256, so the format writes 0 for it. The image's
        // length is at byte 8 of the entry and its offset at byte 12, both four bytes, low byte
        // first; the malformed-file test patches these places.
        const std::uint8_t entry[16] = {static_cast<std::uint8_t>(size == 256 ? 0 : size),
                                        static_cast<std::uint8_t>(size == 256 ? 0 : size),
                                        0, 0, 1, 0, 32, 0,
                                        static_cast<std::uint8_t>(imageBytes), 0, 0, 0,
                                        static_cast<std::uint8_t>(offset), static_cast<std::uint8_t>(offset >> 8), 0, 0};
        file.insert(file.end(), entry, entry + 16);
        offset += imageBytes;
    }
    // The images must follow in the order of the directory, since the offsets written above count
    // on it.
    for (const auto& [size, png] : entries) {
        if (png)
            file.insert(file.end(), signature, signature + 8);
        else
            file.insert(file.end(), {40, 0, 0, 0, 0, 0, 0, 0});
        // For 256 the mark is 0, since only the low byte is kept.
        file.push_back(static_cast<std::uint8_t>(size & 0xFF));
    }
    return file;
}

// The size byte of the chosen image, or -1 for none.
int chosen(const std::vector<std::uint8_t>& file, unsigned size = 64) {
    const auto image = iconPngImage(file, size);
    // -1 cannot be mistaken for a mark, which lies between 0 and 255.
    return image.empty() ? -1 : image.back();
}

TEST(IconPngImage, PrefersTheWantedSizeElseTheNearestLargerElseTheLargestPng) {
    EXPECT_EQ(chosen(iconFile({{16, true}, {64, true}, {32, true}, {24, true}})), 64);
    // No image reaches the default 64, so the largest of the smaller ones wins.
    EXPECT_EQ(chosen(iconFile({{16, true}, {48, true}, {32, true}})), 48);
    EXPECT_EQ(chosen(iconFile({{64, true}, {256, true}, {128, true}, {16, true}}), 96), 128) << "at scale 1.5";
    EXPECT_EQ(chosen(iconFile({{64, true}, {32, true}, {128, true}, {256, true}}), 128), 128) << "at scale 2";
    EXPECT_EQ(chosen(iconFile({{64, false}, {32, true}})), 32) << "a bitmap entry is not decodable as PNG";
    // The 0 is the mark of the 256 image, not a failure, which would be -1. Were the width byte
    // taken literally as 0, the 64 image would win.
    EXPECT_EQ(chosen(iconFile({{256, true}, {64, true}}), 256), 0) << "width byte 0 stands for 256";
    EXPECT_EQ(chosen(iconFile({{64, false}})), -1);
    EXPECT_EQ(chosen(iconFile({})), -1);
}

TEST(IconPngImage, RejectsMalformedFiles) {
    // One entry makes 6 + 16 + 9 = 31 bytes. The cases below each spoil one field of a copy, so a
    // rejection can only come from that field.
    auto good = iconFile({{64, true}});
    EXPECT_EQ(chosen({}), -1);
    EXPECT_EQ(chosen({0, 0, 1}), -1) << "truncated directory";

    auto cursor = good;
    cursor[2] = 2;
    EXPECT_EQ(chosen(cursor), -1) << "a cursor file is not an icon";

    auto missingEntries = good;
    // Five entries would need 6 + 5 × 16 = 86 bytes for the directory alone.
    missingEntries[4] = 5;
    EXPECT_EQ(chosen(missingEntries), -1) << "more entries than the file holds";

    auto pastTheEnd = good;
    // The low byte of the image's length: 22 + 200 = 222, far past the 31 bytes there are.
    pastTheEnd[6 + 8] = 200;
    EXPECT_EQ(chosen(pastTheEnd), -1) << "image bytes beyond the file";

    auto offsetPast = good;
    // The two low bytes of the offset, making it 65535.
    offsetPast[6 + 12] = 0xFF;
    offsetPast[6 + 13] = 0xFF;
    EXPECT_EQ(chosen(offsetPast), -1) << "image offset beyond the file";
}

// Holds a live window for each test and feeds SDL events through the real queue, so that
// pollMessage is tested as the program uses it. The queue has to be empty before an event is
// pushed, or translate would return an older message.
class EventTranslation : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(platform::initVideo()) << SDL_GetError();
        window = platform::createWindow("probe", 0, 0, 400, 400);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        platform::Message drained;
        // Creating a window queues events of its own, which would otherwise be taken for the first
        // translated one.
        while (platform::pollMessage(drained)) {
        }
    }
    void TearDown() override {
        platform::destroyWindow(window);
        platform::quitVideo();
    }

    platform::Message translate(SDL_Event event) {
        event.common.timestamp = SDL_GetTicks();
        EXPECT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
        // SDL ends each poll cycle at a marker it queued when it last gathered events, so an
        // event pushed after that marker takes a second poll.
        platform::Message message;
        // The second poll runs only if the first finds nothing, so one call never consumes two
        // messages.
        EXPECT_TRUE(platform::pollMessage(message) || platform::pollMessage(message));
        return message;
    }

    static SDL_Event key(SDL_Scancode code) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.scancode = code;
        e.key.keysym.sym = SDL_GetKeyFromScancode(code);
        return e;
    }
    static SDL_Event wheel(int x, int y, Uint32 direction) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.x = x;
        e.wheel.y = y;
        e.wheel.direction = direction;
        return e;
    }
    static SDL_Event button(Uint32 type, Uint8 which) {
        SDL_Event e{};
        e.type = type;
        e.button.button = which;
        return e;
    }
    // Unlike the other builders this one is not static: it needs the id of the fixture's window.
    SDL_Event windowEvent(Uint8 what, int data1 = 0, int data2 = 0) const {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        e.window.windowID = SDL_GetWindowID(window);
        e.window.data1 = data1;
        e.window.data2 = data2;
        return e;
    }

    platform::WindowHandle window = nullptr;
};

TEST_F(EventTranslation, KeysByPhysicalPosition) {
    // Only the digits of the main row count as digits. The keypad's 1, 8 and space are told apart
    // by scancode and come out as keyOther, as do keys with no function here.
    const struct {
        SDL_Scancode code;
        int key;
    } cases[] = {
        {SDL_SCANCODE_ESCAPE, platform::keyEscape}, {SDL_SCANCODE_1, '1'}, {SDL_SCANCODE_8, '8'},
        {SDL_SCANCODE_9, '9'},  {SDL_SCANCODE_0, '0'},  {SDL_SCANCODE_KP_1, platform::keyOther},
        {SDL_SCANCODE_KP_8, platform::keyOther}, {SDL_SCANCODE_A, platform::keyOther},
        {SDL_SCANCODE_SPACE, platform::keySpace}, {SDL_SCANCODE_AUDIOPLAY, platform::keyMediaPlayPause},
        {SDL_SCANCODE_AUDIONEXT, platform::keyMediaNext}, {SDL_SCANCODE_AUDIOPREV, platform::keyMediaPrevious},
        {SDL_SCANCODE_AUDIOSTOP, platform::keyMediaStop}, {SDL_SCANCODE_AUDIOMUTE, platform::keyOther},
        {SDL_SCANCODE_KP_SPACE, platform::keyOther},
    };
    for (const auto& c : cases) {
        const platform::Message m = translate(key(c.code));
        EXPECT_EQ(m.kind, platform::MessageKind::keyDown) << SDL_GetScancodeName(c.code);
        EXPECT_EQ(m.key, c.key) << SDL_GetScancodeName(c.code);
    }
}

TEST_F(EventTranslation, WheelPointerWindowAndQuit) {
    using platform::MessageKind;
    // Fields a message does not use are expected to be zero. A flipped wheel has its sign turned,
    // so 2 becomes -2. A resize passes on the event's own 320 by 200, while an exposure carries no
    // size and must report the window's actual 400 by 400.
    const struct {
        const char* what;
        SDL_Event event;
        MessageKind kind;
        int wheelDelta, width, height;
    } cases[] = {
        {"wheel away", wheel(0, 1, SDL_MOUSEWHEEL_NORMAL), MessageKind::wheel, 1, 0, 0},
        {"wheel towards, 3 notches", wheel(0, -3, SDL_MOUSEWHEEL_NORMAL), MessageKind::wheel, -3, 0, 0},
        {"flipped wheel", wheel(0, 2, SDL_MOUSEWHEEL_FLIPPED), MessageKind::wheel, -2, 0, 0},
        {"horizontal wheel", wheel(1, 0, SDL_MOUSEWHEEL_NORMAL), MessageKind::other, 0, 0, 0},
        {"left press", button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT), MessageKind::buttonDown, 0, 0, 0},
        {"left release", button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT), MessageKind::buttonUp, 0, 0, 0},
        {"right press", button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT), MessageKind::other, 0, 0, 0},
        {"middle release", button(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE), MessageKind::other, 0, 0, 0},
        {"close request", windowEvent(SDL_WINDOWEVENT_CLOSE), MessageKind::close, 0, 0, 0},
        {"resize", windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 320, 200), MessageKind::size, 0, 320, 200},
        {"minimised", windowEvent(SDL_WINDOWEVENT_MINIMIZED), MessageKind::size, 0, 0, 0},
        {"exposed: draw again", windowEvent(SDL_WINDOWEVENT_EXPOSED), MessageKind::size, 0, 400, 400},
        {"quit", SDL_Event{SDL_QUIT}, MessageKind::quit, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const platform::Message m = translate(c.event);
        EXPECT_EQ(m.kind, c.kind) << c.what;
        EXPECT_EQ(m.wheelDelta, c.wheelDelta) << c.what;
        EXPECT_EQ(m.width, c.width) << c.what;
        EXPECT_EQ(m.height, c.height) << c.what;
    }
}

TEST_F(EventTranslation, PointerMotionIsAHitTestAndAnEmptyQueueIsReported) {
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = SDL_GetWindowID(window);
    EXPECT_EQ(translate(motion).kind, platform::MessageKind::hitTest);
    platform::Message none;
    // translate has taken the only message, so the motion must not have left a second one behind.
    EXPECT_FALSE(platform::pollMessage(none));
}

}  // namespace
