// Construction with one asset left out of the embedded set: the first message box ends the
// process. The box is replaced by a line on standard error that also tells how far construction
// got: the sizes of the module copies and how many textures hold an image.
#include "player/player_screen.h"

#include "platform/message_box.h"
#include "support/gl_test_context.h"
#include "support/recording_engine.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <new>

namespace {

// The screen is built in storage of the test's own, so the box can look at the module copies
// of the screen that is still being built.
alignas(PlayerScreen) unsigned char screenStorage[sizeof(PlayerScreen)];
int boxesShown = 0;

void reportBox(const char* text, const char* caption) {
    const PlayerScreen* s = std::launder(reinterpret_cast<const PlayerScreen*>(screenStorage));
    int images = 0;
    for (GLuint name = 1; name <= 64; ++name) images += glIsTexture(name) ? 1 : 0;
    std::fprintf(stderr, "box %d [%s] %s; modules", ++boxesShown, caption, text);
    for (int i = 0; i < trackCount; ++i) std::fprintf(stderr, " %zu", s->tracks().module(i).size());
    std::fprintf(stderr, "; images %d\n", images);
    std::fflush(stderr);
}

void buildScreen() {
    GlTestContext gl;
    if (!gl.ok()) std::_Exit(99);
    RecordingEngine::Shared engine;
    platform::setMessageBoxSink(&reportBox);
    new (screenStorage) PlayerScreen(&gl.window(), std::make_unique<RecordingEngine>(engine));
    std::_Exit(98);
}

#if defined(WITHOUT_MODULE_104)
TEST(MissingAsset, AMissingModuleEndsConstructionBeforeAnyImage) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(buildScreen(), ::testing::ExitedWithCode(1),
                "box 1 \\[Fail occured\\] Something gone wrong; modules 32 33 0 0 0 0 0 0; images 0\n");
}
#elif defined(WITHOUT_IMAGE_133)
TEST(MissingAsset, AMissingImageEndsConstructionThere) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Six button images, the pause image and the left half came before it.
    EXPECT_EXIT(buildScreen(), ::testing::ExitedWithCode(1),
                "box 1 \\[Fail occured\\] Failed to load image; modules 32 33 34 35 36 37 38 39; images 7\n");
}
#endif

}  // namespace
