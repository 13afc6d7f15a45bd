// The window procedure and the frame loop, driving a real PlayerScreen built on a recording
// engine inside a hidden offscreen window.
#include "app/app.h"
#include "app/media_controls.h"
#include "player/player_screen.h"
#include "support/gl_test_context.h"
#include "support/recording_engine.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>

namespace {

using platform::Message;
using platform::MessageKind;

Message keyMessage(int key) { return {MessageKind::keyDown, 0, 0, key, 0}; }
Message wheelMessage(int delta) { return {MessageKind::wheel, 0, 0, platform::keyOther, delta}; }
Message kindMessage(MessageKind kind) { return {kind, 0, 0, platform::keyOther, 0}; }

class WindowProc : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(context.ok());
        screen = std::make_unique<PlayerScreen>(&context.window(), std::make_unique<RecordingEngine>(engine));
        appScreen = screen.get();
        appWindow = context.window().window;
        appRunning = true;
        appWindowShown = true;
    }
    void TearDown() override {
        appScreen = nullptr;
        appWindow = nullptr;
        appRunning = false;
    }

    GlTestContext context;
    RecordingEngine::Shared engine;
    std::unique_ptr<PlayerScreen> screen;
};

TEST_F(WindowProc, DigitKeysOneToEightSelectTracksAndNothingElseDoes) {
    for (int key = '1'; key <= '8'; ++key) {
        screen->selectTrack(key == '1' ? 7 : 0);
        windowProc(keyMessage(key), {});
        EXPECT_EQ(screen->currentTrack(), key - '1') << "key " << static_cast<char>(key);
    }
    // A held key repeats: every repeat starts the track again.
    const auto loadsBefore = engine.loadedFrom.size();
    windowProc(keyMessage('4'), {});
    windowProc(keyMessage('4'), {});
    EXPECT_EQ(engine.loadedFrom.size(), loadsBefore + 2);

    screen->selectTrack(5);
    const auto loads = engine.loadedFrom.size();
    for (int key : {int{'0'}, int{'9'}, platform::keyOther}) windowProc(keyMessage(key), {});
    EXPECT_EQ(screen->currentTrack(), 5);
    EXPECT_EQ(engine.loadedFrom.size(), loads);
    EXPECT_TRUE(appRunning);
}

TEST_F(WindowProc, EscapeAndCloseStopTheLoopWithOrWithoutAScreen) {
    for (PlayerScreen* present : {screen.get(), static_cast<PlayerScreen*>(nullptr)})
        for (const Message& m : {keyMessage(platform::keyEscape), kindMessage(MessageKind::close)}) {
            appScreen = present;
            appRunning = true;
            windowProc(m, {});
            EXPECT_FALSE(appRunning);
        }
}

TEST_F(WindowProc, WheelStepsTheVolumeByATenthWithinItsBounds) {
    const struct {
        float from;
        int delta;
        float to;
    } cases[] = {
        {0.5f, 1, 0.5f + 0.1f},    {0.5f, 120, 0.5f + 0.1f}, {0.5f, -1, 0.5f - 0.1f}, {0.5f, -7, 0.5f - 0.1f},
        {0.5f, 0, 0.5f - 0.1f},    {1.0f, 1, 1.0f},          {0.95f, 1, 1.0f},        {0.0f, -1, 0.0f},
        {0.05f, -1, 0.0f},
    };
    for (const auto& c : cases) {
        screen->setVolume(c.from);
        windowProc(wheelMessage(c.delta), {});
        EXPECT_FLOAT_EQ(screen->volume(), c.to) << "from " << c.from << " delta " << c.delta;
    }
}

TEST_F(WindowProc, HitTestAnswersControlOrCaptionAndMarksHover) {
    const struct {
        int x, y;
        bool control;
    } cases[] = {
        {375, 25, true},  {345, 25, true},  {25, 25, true},   {65, 25, true},  {105, 25, true},
        {200, 25, true},  {200, 50, true},  {200, 250, false}, {360, 25, false}, {375, 40, false},
        {-5, 25, false},  {600, 600, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(windowProc(kindMessage(MessageKind::hitTest), {c.x, c.y}), c.control) << c.x << ", " << c.y;

    windowProc(kindMessage(MessageKind::hitTest), {105, 25});
    EXPECT_TRUE(screen->pointerControls().buttons()[nextButton].hovered);
    windowProc(kindMessage(MessageKind::hitTest), {200, 250});
    EXPECT_FALSE(screen->pointerControls().buttons()[nextButton].hovered);

    appScreen = nullptr;
    EXPECT_FALSE(windowProc(kindMessage(MessageKind::hitTest), {105, 25})) << "no screen: everything is caption";
}

TEST_F(WindowProc, PressActsAtTheCursorAndReleaseEndsTheVolumeDrag) {
    windowProc(kindMessage(MessageKind::buttonDown), {105, 25});
    EXPECT_EQ(screen->currentTrack(), 1);

    windowProc(kindMessage(MessageKind::buttonDown), {180, 25});
    EXPECT_TRUE(screen->pointerControls().volumeDragging());
    EXPECT_FLOAT_EQ(screen->volume(), 20 / 80.0f);
    // While dragging, pointer motion anywhere sets the volume from x alone.
    windowProc(kindMessage(MessageKind::hitTest), {220, 300});
    EXPECT_FLOAT_EQ(screen->volume(), 60 / 80.0f);
    windowProc(kindMessage(MessageKind::buttonUp), {220, 300});
    EXPECT_FALSE(screen->pointerControls().volumeDragging());
    windowProc(kindMessage(MessageKind::hitTest), {170, 25});
    EXPECT_FLOAT_EQ(screen->volume(), 60 / 80.0f);
}

// Leaves the SDL queue empty, so that the loop sees only what a test puts there.
void drainQueue() {
    platform::Message drained;
    while (platform::pollMessage(drained)) {
    }
}

// Before-swap hook: asks the loop to end once the frame numbered `*remaining` is drawn.
void quitAfterFrames(void* remaining) {
    auto* left = static_cast<int*>(remaining);
    if (--*left > 0) return;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}

TEST_F(WindowProc, AStopHandledInAPassEndsTheLoopBeforeAnotherFrame) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    close.window.windowID = SDL_GetWindowID(context.window().window);
    SDL_Event escape{};
    escape.type = SDL_KEYDOWN;
    escape.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    for (SDL_Event& stop : {std::ref(quit), std::ref(close), std::ref(escape)}) {
        drainQueue();
        appRunning = true;
        ASSERT_EQ(SDL_PushEvent(&stop), 1);
        const auto swaps = platform::swapCount();
        runFrameLoop();
        EXPECT_FALSE(appRunning) << "event " << stop.type;
        EXPECT_EQ(platform::swapCount(), swaps) << "event " << stop.type;
    }

    appRunning = false;
    const auto swaps = platform::swapCount();
    runFrameLoop();
    EXPECT_EQ(platform::swapCount(), swaps) << "a loop that may not run draws nothing";
}

// Each frame here differs from the last (the levels move), so each is drawn and swapped.
struct FramesToRun {
    int left;
    RecordingEngine::Shared* engine;
};

void quitAfterChangingFrames(void* user) {
    auto* frames = static_cast<FramesToRun*>(user);
    frames->engine->levelResult += 1000;
    quitAfterFrames(&frames->left);
}

TEST_F(WindowProc, FramesRunWhileTheQueueIsEmptyAtTheDrawablesSize) {
    // A size message says nothing of the drawable: every frame asks the window for it.
    windowProc({MessageKind::size, 300, 200, platform::keyOther, 0}, {});

    drainQueue();
    FramesToRun frames{3, &engine};
    platform::setBeforeSwapHook(quitAfterChangingFrames, &frames);
    const auto swaps = platform::swapCount();
    const auto supervisions = engine.supervisions;
    const auto started = SDL_GetTicks64();
    runFrameLoop();
    const auto elapsed = SDL_GetTicks64() - started;
    platform::setBeforeSwapHook(nullptr, nullptr);
    EXPECT_EQ(platform::swapCount() - swaps, 3u);
    EXPECT_EQ(engine.supervisions - supervisions, 3) << "the output is looked after once a frame";
    // A 20 ms pause follows each frame: two of them lie between the first frame and the quit.
    EXPECT_GE(elapsed, 40u);
    EXPECT_EQ(screen->viewport().width, 400);
    EXPECT_EQ(screen->viewport().height, 400);
}

// While paused, with nothing moving, the frames go on (the output looked after, the end of the
// track watched) but nothing is drawn again until the window is exposed.
TEST_F(WindowProc, PausedFramesAreNotDrawnAgainUntilTheWindowIsExposed) {
    drainQueue();
    screen->togglePause();
    int framesLeft = 1;
    platform::setBeforeSwapHook(quitAfterFrames, &framesLeft);
    runFrameLoop();
    const auto swaps = platform::swapCount();
    const auto supervisions = engine.supervisions;
    // No swap ends this loop: a quit pushed from a timer does, some frames later.
    const SDL_TimerID timer = SDL_AddTimer(
        400,
        [](Uint32, void*) -> Uint32 {
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
            return 0;
        },
        nullptr);
    ASSERT_NE(timer, 0) << SDL_GetError();
    appRunning = true;
    runFrameLoop();
    EXPECT_EQ(platform::swapCount(), swaps) << "a paused frame with nothing new was drawn again";
    EXPECT_GE(engine.supervisions - supervisions, 3) << "frames stopped";

    framesLeft = 1;
    appRunning = true;
    windowProc({MessageKind::size, 400, 400, platform::keyOther, 0}, {});
    runFrameLoop();
    platform::setBeforeSwapHook(nullptr, nullptr);
    EXPECT_EQ(platform::swapCount(), swaps + 1) << "the exposed window was not drawn again";
}

// Minimised, the window reports 0 × 0: frames go on (the output is looked after, a finished
// track is followed by the next) without drawing, until it is restored.
TEST_F(WindowProc, AMinimisedWindowIsNotDrawnButThePlaylistGoesOn) {
    windowProc({MessageKind::size, 0, 0, platform::keyOther, 0}, {});
    EXPECT_FALSE(appWindowShown);
    drainQueue();
    engine.stateResult = ChannelState::Stopped;
    const int track = screen->currentTrack();
    const auto swaps = platform::swapCount();
    const auto supervisions = engine.supervisions;
    engine.onSupervise = [&] {
        SDL_Event event{};
        if (engine.supervisions - supervisions == 3) {
            event.type = SDL_WINDOWEVENT;
            event.window.event = SDL_WINDOWEVENT_RESTORED;
            event.window.windowID = SDL_GetWindowID(context.window().window);
        } else if (engine.supervisions - supervisions == 5) {
            event.type = SDL_QUIT;
        } else {
            return;
        }
        SDL_PushEvent(&event);
    };
    runFrameLoop();
    engine.onSupervise = nullptr;
    EXPECT_EQ(engine.supervisions - supervisions, 5);
    EXPECT_EQ(screen->currentTrack(), (track + 5) % trackCount) << "every frame steps past the finished track";
    EXPECT_EQ(platform::swapCount() - swaps, 2u) << "only the two frames after the restore are drawn";
    EXPECT_TRUE(appWindowShown);
}

TEST_F(WindowProc, MessagesWithoutAScreenTouchNothing) {
    appScreen = nullptr;
    const auto calls = engine.calls.size();
    const int track = screen->currentTrack();
    const float volume = screen->volume();
    for (const Message& m : {kindMessage(MessageKind::buttonDown), kindMessage(MessageKind::buttonUp), keyMessage('5'),
                             keyMessage(platform::keySpace), keyMessage(platform::keyMediaNext),
                             keyMessage(platform::keyMediaStop), wheelMessage(1), Message{MessageKind::size, 10, 10, 0, 0}})
        windowProc(m, {105, 25});
    EXPECT_EQ(engine.calls.size(), calls);
    EXPECT_EQ(screen->currentTrack(), track);
    EXPECT_EQ(screen->volume(), volume);
    EXPECT_EQ(screen->viewport().width, 400);
    EXPECT_TRUE(appRunning);
}

TEST_F(WindowProc, SpaceAndMediaKeysActLikeTheButtons) {
    const bool& playing = screen->pointerControls().buttons()[playPauseButton].showAlternate;
    const struct {
        int key;
        int track;
        bool playing;
        const char* lastCall;  // the engine call the key ends with
    } steps[] = {
        {platform::keyMediaNext, 1, true, "play 2"},      {platform::keyMediaPrevious, 0, true, "play 3"},
        {platform::keyMediaPrevious, 7, true, "play 4"},  {platform::keyMediaNext, 0, true, "play 5"},
        {platform::keySpace, 0, false, "pause 5"},        {platform::keySpace, 0, true, "play 5"},
        {platform::keyMediaPlayPause, 0, false, "pause 5"}, {platform::keyMediaPlayPause, 0, true, "play 5"},
        {platform::keyMediaStop, 0, false, "pause 5"},
    };
    for (const auto& step : steps) {
        windowProc(keyMessage(step.key), {});
        EXPECT_EQ(screen->currentTrack(), step.track) << "key " << step.key;
        EXPECT_EQ(playing, step.playing) << "key " << step.key;
        EXPECT_EQ(engine.calls.back(), step.lastCall) << "key " << step.key;
    }
    // Stop pauses; it never resumes.
    const auto calls = engine.calls.size();
    windowProc(keyMessage(platform::keyMediaStop), {});
    EXPECT_FALSE(playing);
    EXPECT_EQ(engine.calls.size(), calls);
    EXPECT_TRUE(appRunning);
}

TEST_F(WindowProc, TheBusSeesTheScreensStateAndDrivesItsOperations) {
    constexpr std::uint64_t bytesPerSecond = 44100 * 4;
    engine.lengthResult = 10 * bytesPerSecond;
    engine.positionResult = 4 * bytesPerSecond;
    ScreenMediaPlayer bus(screen.get());
    screen->nextTrack();
    platform::MediaStatus status = bus.status();
    EXPECT_TRUE(status.playing);
    EXPECT_EQ(status.trackNumber, 2);
    EXPECT_EQ(status.title, "fixture track 1..........");
    EXPECT_EQ(status.lengthUs, 10'000'000);
    EXPECT_EQ(status.positionUs, 4'000'000);
    EXPECT_DOUBLE_EQ(status.volume, 0.5);

    // The seek bar's seek, on the same arithmetic; a paused track stays paused.
    bus.pause();
    bus.seek(2'500'000);
    EXPECT_EQ(engine.calls.back(), "seek 2 " + std::to_string(bytesPerSecond * 5 / 2));
    EXPECT_FALSE(bus.status().playing);
    bus.play();
    bus.play();
    EXPECT_TRUE(bus.status().playing);
    bus.setVolume(1.7);
    EXPECT_FLOAT_EQ(screen->volume(), 1.0f) << "clamped like the slider";
    bus.previous();
    EXPECT_EQ(bus.status().trackNumber, 1);
    // Steps asked for together switch the module once, to where they lead one by one; steps
    // that cancel out still start the track again, as the buttons would.
    const auto loads = engine.loadedFrom.size();
    for (int i = 0; i < 11; ++i) bus.next();
    bus.previous();
    EXPECT_EQ(bus.status().trackNumber, 3);
    bus.next();
    bus.previous();
    EXPECT_EQ(bus.status().trackNumber, 3);
    EXPECT_EQ(engine.loadedFrom.size(), loads + 2);
    // Lengths and positions beyond any track saturate instead of wrapping around.
    engine.lengthResult = ~std::uint64_t{0} - 1;
    engine.positionResult = std::uint64_t{1} << 62;
    EXPECT_EQ(bus.status().lengthUs, std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(bus.status().positionUs, std::numeric_limits<std::int64_t>::max());
    bus.quit();
    EXPECT_FALSE(appRunning);

    // Before a module is loaded nothing is known of the track.
    engine.lengthResult = ~std::uint64_t{0};
    engine.positionResult = ~std::uint64_t{0};
    EXPECT_EQ(bus.status().lengthUs, 0);
    EXPECT_EQ(bus.status().positionUs, 0);
    ScreenMediaPlayer none(nullptr);
    none.next();
    none.seek(1);
    EXPECT_FALSE(none.status().playing);
}

}  // namespace
