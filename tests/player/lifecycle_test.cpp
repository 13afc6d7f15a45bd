/*
 * Follows a PlayerScreen from construction to teardown. The screen talks to a recording engine and
 * a message log, so tests compare the whole ordered list of calls and boxes, while textures are
 * read back from OpenGL and need a current context. Teardown is watched from inside the engine's
 * free(), the one moment when the order of release can be seen. The last test runs fatalError in a
 * child process, because it ends the process.
 */
#include "screen_fixture.h"

#include "player/fatal_error.h"
#include "player/layout.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

using LifecycleTest = ScreenTest;

using namespace layout;

// The renderer's 17 textures in load order.
std::vector<const Texture*> texturesInOrder(const PlayerScreen& s) {
    std::vector<const Texture*> all;
    for (std::size_t i = 0; i < s.frameRenderer()->imageCount(); ++i) all.push_back(&s.frameRenderer()->texture(i));
    return all;
}

struct TexelCheck {
    int width, height;
    std::array<std::uint8_t, 4> texel;
};

// Size of the texture and its texel at (x, y), row 0 the image's top row.
TexelCheck readTexel(const Texture& texture, int x, int y) {
    // Starts all zero, so a texel that can't be read comes back as 0, 0, 0, 0 beside the size that
    // was found. x and y must not be negative.
    TexelCheck out{};
    glBindTexture(GL_TEXTURE_2D, texture.name());
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &out.width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &out.height);
    if (out.width <= 0 || out.height <= 0 || x >= out.width || y >= out.height) return out;
    std::vector<std::uint8_t> texels(static_cast<std::size_t>(out.width) * out.height * 4);
    // The index below counts on rows without padding; an alignment of 8 would pad rows of odd
    // width.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    // For a texture 400 wide, (100, 200) starts at byte (200 * 400 + 100) * 4 = 320400.
    std::copy_n(texels.begin() + (static_cast<std::size_t>(y) * out.width + x) * 4, 4, out.texel.begin());
    return out;
}

TEST_F(LifecycleTest, ConstructionCopiesTheModulesLoadsEveryImageAndStartsTrackZero) {
    PlayerScreen& s = build();
    // 32 is the size of module 0. The volume goes out before play, so the track never sounds at
    // another level.
    EXPECT_EQ(engine.calls, (Calls{"init 44100", "stop", "load 32", "start", "volume 1 0.5", "play 1"}));
    // Compares addresses: the engine reads the screen's own copy, which therefore has to outlive
    // the output.
    EXPECT_EQ(engine.loadedFrom, (std::vector<const std::uint8_t*>{s.tracks().module(0).data()}));
    EXPECT_TRUE(log.messages().empty());
    for (int i = 0; i < trackCount; ++i) {
        ASSERT_EQ(s.tracks().module(i).size(), static_cast<std::size_t>(fixture::moduleSize(i))) << i;
        EXPECT_EQ(std::memcmp(s.tracks().module(i).data(), "IMPM", 4), 0) << i;
    }

    // Names are handed out in creation order, which is load order.
    const auto textures = texturesInOrder(s);
    for (std::size_t i = 1; i < textures.size(); ++i) EXPECT_LT(textures[i - 1]->name(), textures[i]->name()) << i;

    ASSERT_NE(s.frameRenderer(), nullptr);
    const FrameRenderer& r = *s.frameRenderer();
    const auto& buttons = s.pointerControls().buttons();

    // The halves are full 400 by 400 images, each sampled on its own side and below its
    // transparent top rows. Titles are checked at the first, a middle and the last track.
    const struct {
        const char* what;
        const Texture& texture;
        int width, height, x, y;
        Rgb colour;
    } images[] = {
        {"close 111", r.texture(buttons[closeButton].image), 30, 30, 15, 15, fixture::close},
        {"minimise 2", r.texture(buttons[minimizeButton].image), 30, 30, 15, 15, fixture::minimise},
        {"play 129", r.texture(buttons[playPauseButton].image), 30, 30, 15, 15, fixture::play},
        {"pause 128", r.texture(buttons[playPauseButton].alternateImage), 30, 30, 15, 15, fixture::pause},
        {"previous 131", r.texture(buttons[previousButton].image), 30, 30, 15, 15, fixture::previous},
        {"next 130", r.texture(buttons[nextButton].image), 30, 30, 15, 15, fixture::next},
        {"left 132", r.texture(leftHalfImage), 400, 400, 100, 200, fixture::leftHalf},
        {"right 133", r.texture(rightHalfImage), 400, 400, 300, 200, fixture::rightHalf},
        {"logo 134", r.texture(logoImage), 400, 400, 200, 200, fixture::logo},
        {"title 120", r.texture(firstTitleImage), 400, 50, 200, 25, fixture::title(0)},
        {"title 124", r.texture(firstTitleImage + 4), 400, 50, 200, 25, fixture::title(4)},
        {"title 127", r.texture(firstTitleImage + 7), 400, 50, 200, 25, fixture::title(7)},
    };
    for (const auto& image : images) {
        const TexelCheck t = readTexel(image.texture, image.x, image.y);
        EXPECT_EQ(t.width, image.width) << image.what;
        EXPECT_EQ(t.height, image.height) << image.what;
        // Tolerance 0, since the texel is read from the texture and no blending has touched it.
        EXPECT_TRUE(nearColour(t.texel, image.colour, 0)) << image.what;
    }
    for (int i : {closeButton, minimizeButton, previousButton, nextButton})
        EXPECT_EQ(buttons[i].alternateImage, buttons[i].image) << "button " << i << " has no alternate image";
}

TEST_F(LifecycleTest, RightAfterConstructionTrackZeroPlaysAtHalfVolume) {
    PlayerScreen& s = build();
    EXPECT_EQ(s.currentTrack(), 0);
    EXPECT_EQ(s.volume(), 0.5f);
    EXPECT_FALSE(s.pointerControls().volumeDragging());
    EXPECT_EQ(s.window(), &gl.window());
    EXPECT_EQ(s.viewport().width, 400);
    EXPECT_EQ(s.viewport().height, 400);
    // Left edges in index order: close, minimise, play/pause, previous, next. The close button
    // ends at 390, 10 short of the window's edge.
    const int xs[] = {360, 330, 10, 50, 90};
    for (int i = 0; i < 5; ++i) {
        const Button& b = s.pointerControls().buttons()[i];
        EXPECT_EQ((std::array{b.x, b.y, b.width, b.height}), (std::array{xs[i], 10, 30, 30})) << i;
        EXPECT_FALSE(b.hovered) << i;
        // Only play/pause starts on its alternate, the pause image, because a track is already
        // playing.
        EXPECT_EQ(b.showAlternate, i == playPauseButton) << i;
        EXPECT_TRUE(static_cast<bool>(b.action)) << i;
    }
}

// Like a real engine, this one may read the module it was handed until its output is released;
// at that moment it checks the module's bytes and that the screen's textures still exist.
class ReleaseCheckingEngine : public RecordingEngine {
public:
    // The names are kept by reference because the test fills the list after the screen, and so
    // this engine, exists. A copy would stay empty, and all_of over an empty list is true.
    ReleaseCheckingEngine(Shared& shared, const std::vector<unsigned>& textureNames, bool& intactAtRelease)
        : RecordingEngine(shared), state(shared), names(textureNames), intact(intactAtRelease) {}

    void free() override {
        RecordingEngine::free();
        const bool moduleIntact = std::memcmp(state.loadedFrom.back(), "IMPM", 4) == 0;
        const bool texturesExist = std::all_of(names.begin(), names.end(), [](unsigned n) { return glIsTexture(n); });
        // The flag starts false in the test, so it also stays false if free() is never called.
        intact = moduleIntact && texturesExist;
    }

private:
    Shared& state;
    const std::vector<unsigned>& names;
    bool& intact;
};

TEST_F(LifecycleTest, TeardownReleasesTheOutputWhileItsModuleAndTexturesStillExist) {
    std::vector<unsigned> names;
    bool intactAtRelease = false;
    screen = std::make_unique<PlayerScreen>(&gl.window(),
                                            std::make_unique<ReleaseCheckingEngine>(engine, names, intactAtRelease));
    std::vector<unsigned> allNames;
    for (const Texture* t : texturesInOrder(*screen)) {
        allNames.push_back(t->name());
        // Only names that exist now are kept; the count of 17 below then proves that a texture
        // missing later was deleted in between.
        if (glIsTexture(t->name())) names.push_back(t->name());
    }
    ASSERT_EQ(names.size(), 17u);

    // Drops the construction calls, leaving only what teardown does.
    engine.calls.clear();
    screen.reset();
    EXPECT_EQ(engine.calls, (Calls{"free"}));
    EXPECT_TRUE(intactAtRelease);
    for (unsigned n : allNames) EXPECT_FALSE(glIsTexture(n)) << n;
}

TEST_F(LifecycleTest, AFailedAudioInitIsReportedOnceAndTheScreenWorks) {
    // The engine refuses init and then plays into nothing: stop, load and play still succeed.
    // An engine whose stop failed while no output is open would instead add "Could not stop
    // BASS" to every start, and every frame would step on to the next track with another box.
    engine.initResult = false;
    PlayerScreen& s = build();
    EXPECT_EQ(log.messages(), (std::vector<ShownMessage>{{"Could not to initialize BASS", "Player failed"}}));
    // The same list as after a successful init: the failure skips no step.
    EXPECT_EQ(engine.calls, (Calls{"init 44100", "stop", "load 32", "start", "volume 1 0.5", "play 1"}));

    const auto swaps = platform::swapCount();
    s.runFrame();
    s.handleClick(105, 25);
    EXPECT_EQ(platform::swapCount(), swaps + 1);
    // One step, made by the click on next. Had the frame advanced as well, this would be 2.
    EXPECT_EQ(s.currentTrack(), 1);
    EXPECT_EQ(log.messages().size(), 1u);
}

TEST(FatalError, ShowsTheMessageAndExitsWithCodeOne) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // EXPECT_EXIT matches its pattern against the child's standard error, so the box is written
    // there.
    platform::setMessageBoxSink([](const char* text, const char* caption) {
        std::fprintf(stderr, "message box \"%s\": \"%s\"\n", caption, text);
        std::fflush(stderr);
    });
    EXPECT_EXIT(fatalError("Something gone wrong"), ::testing::ExitedWithCode(1),
                "message box \"Fail occured\": \"Something gone wrong\"");
    // The statement above ran only in the child; this process still holds the sink and has to drop
    // it for later tests.
    platform::setMessageBoxSink(nullptr);
}

}  // namespace
