/*
 * Draws and uploads through a live OpenGL context and compares what GL gives back with pictures
 * computed in the test. The texture tests load embedded images by id, then read either the
 * texture's own texels or the window's pixels and hold them against testPattern, so a wrong
 * decode, row order or placement shows as a differing byte. Both sides are RGBA with the top row
 * first, which lets one index formula serve them. All drawing relies on a 400 by 400 window and on
 * windowProjection having set the matrices and cleared to black beforehand.
 */
#include "gfx/texture.h"
#include "support/message_log.h"
#include "png_writer.h"
#include "support/gl_test_context.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The embedded fixtures of tests/gfx/fixtures/textures.list.
struct Fixture {
    // Passed to loadImageTexture; the sizes and channels beside it must agree with the embedded
    // file, because the expected bytes are computed from them.
    unsigned id;
    int width, height, channels;
};
constexpr Fixture picture{132, 400, 400, 4};
constexpr Fixture strip{120, 400, 50, 4};
constexpr Fixture button{111, 30, 30, 3};

// The decoded RGBA of a fixture: its pattern, opaque where the file has no alpha.
Bytes expectedRgba(const Fixture& f) {
    const Bytes samples = testPattern(f.width, f.height, f.channels);
    if (f.channels == 4) return samples;
    Bytes rgba;
    // Three bytes in, four out: the 30 by 30 button grows from 2700 bytes to 3600, and i + 2 stays
    // in range because the pattern holds whole pixels.
    for (std::size_t i = 0; i < samples.size(); i += 3) rgba.insert(rgba.end(), {samples[i], samples[i + 1], samples[i + 2], 255});
    return rgba;
}

// The frame renderer's projection: window pixels, y downward, one unit a pixel.
void windowProjection() {
    glViewport(0, 0, 400, 400);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Bottom is 400 and top is 0, so y = 0 lands on the window's upper edge and a unit equals a
    // pixel of the viewport.
    glOrtho(0.0, 400.0, 400.0, 0.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The pattern's alpha falls with x, so blending would darken the picture towards the black
    // background.
    glDisable(GL_BLEND);
    // Flipping y also reverses the winding of what is drawn, which face culling could then drop.
    glDisable(GL_CULL_FACE);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

class TextureTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gl.ok()) << "no OpenGL context";
        windowProjection();
    }
    // Built with the fixture, before SetUp, and destroyed after the test body, so it outlives the
    // textures that are locals of the tests.
    GlTestContext gl;
};

// Reads from whichever texture is bound, so the caller must have the right one bound.
GLint textureParameter(GLenum name) {
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    return value;
}

GLint levelParameter(GLenum name) {
    GLint value = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, name, &value);
    return value;
}

TEST_F(TextureTest, LoadedTextureHoldsTheImageTopRowFirst) {
    for (const Fixture& f : {picture, strip, button}) {
        SCOPED_TRACE(f.id);
        Texture texture;
        ASSERT_NE(texture.name(), 0u);
        // Unbound on purpose: the binding read back below can then come only from the load itself.
        glBindTexture(GL_TEXTURE_2D, 0);
        ASSERT_TRUE(loadImageTexture(f.id, texture));

        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(static_cast<unsigned>(bound), texture.name());
        EXPECT_EQ(levelParameter(GL_TEXTURE_WIDTH), f.width);
        EXPECT_EQ(levelParameter(GL_TEXTURE_HEIGHT), f.height);
        EXPECT_EQ(textureParameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR);
        EXPECT_EQ(textureParameter(GL_TEXTURE_MAG_FILTER), GL_LINEAR);
        EXPECT_EQ(textureParameter(GL_TEXTURE_WRAP_S), GL_REPEAT);
        EXPECT_EQ(textureParameter(GL_TEXTURE_WRAP_T), GL_REPEAT);

        Bytes texels(static_cast<std::size_t>(f.width) * f.height * 4);
        // Alignment 1 rules out padding at the row ends, so width × height × 4 bytes hold the
        // whole image.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        EXPECT_TRUE(texels == expectedRgba(f));
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

TEST_F(TextureTest, TextureNamesAreDistinctAndReleased) {
    GLuint first = 0;
    {
        Texture a;
        Texture b;
        first = a.name();
        EXPECT_NE(a.name(), b.name());
        // glIsTexture is false for a name that was generated but never bound, so the texture is
        // loaded before asking.
        ASSERT_TRUE(loadImageTexture(button.id, a));
        EXPECT_TRUE(glIsTexture(a.name()));
    }
    EXPECT_FALSE(glIsTexture(first));
}

// An image drawn at its own size shows texel for pixel: upright, unmirrored, at its place.
TEST_F(TextureTest, TexturedQuadShowsTheImageUpright) {
    struct Case {
        Fixture image;
        int x, y;
    };
    // The strip covers rows 335 to 384, leaving black rows both above and below it to check.
    for (const Case& c : {Case{picture, 0, 0}, Case{strip, 0, 335}}) {
        SCOPED_TRACE(c.image.id);
        windowProjection();
        Texture texture;
        ASSERT_TRUE(loadImageTexture(c.image.id, texture));
        glEnable(GL_TEXTURE_2D);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        drawQuad(c.x, c.y, c.image.width, c.image.height);
        glDisable(GL_TEXTURE_2D);

        const Bytes image = expectedRgba(c.image);
        const auto window = gl.pixels();
        int mismatches = 0;
        for (int y = 0; y < 400; ++y) {
            for (int x = 0; x < 400; ++x) {
                const bool inside = x >= c.x && x < c.x + c.image.width && y >= c.y && y < c.y + c.image.height;
                const std::size_t at = (static_cast<std::size_t>(y) * 400 + x) * 4;
                // Meaningful inside the rectangle only; elsewhere it may wrap and is not used. For
                // the strip, window pixel (10, 340) gives (5 × 400 + 10) × 4 = 8040.
                const std::size_t from = (static_cast<std::size_t>(y - c.y) * c.image.width + (x - c.x)) * 4;
                for (int k = 0; k < 3; ++k) {
                    const int want = inside ? image[from + k] : 0;
                    // One step of rounding is allowed. The count rises for every mismatch, but
                    // only the first five are printed.
                    if (std::abs(window[at + k] - want) > 1 && mismatches++ < 5)
                        ADD_FAILURE() << "pixel (" << x << ", " << y << ") channel " << k << ": "
                                      << int(window[at + k]) << " instead of " << want;
                }
            }
        }
        EXPECT_EQ(mismatches, 0);
    }
}

// Untextured quads cover exactly the pixels of [x, x + w) × [y, y + h) inside the window; an
// empty one covers none.
TEST_F(TextureTest, PlainQuadCoversExactlyItsRectangle) {
    struct Case {
        int x, y, w, h;
    };
    // The window clips two of these: the quad at y = -4 leaves rows 396 to 399 black, and the one
    // at (395, 390) shows 5 by 10 pixels.
    for (const Case& c : {Case{10, 50, 380, 4}, Case{160, 15, 2, 20}, Case{0, -4, 400, 400}, Case{395, 390, 20, 20},
                          Case{0, 0, 0, 400}, Case{0, 0, 400, 0}, Case{200, 200, 0, 0}}) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y) + ", " + std::to_string(c.w) + ", " +
                     std::to_string(c.h));
        windowProjection();
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        drawQuad(c.x, c.y, c.w, c.h);
        const auto window = gl.pixels();
        int mismatches = 0;
        for (int y = 0; y < 400; ++y)
            for (int x = 0; x < 400; ++x) {
                const bool inside = x >= c.x && x < c.x + c.w && y >= c.y && y < c.y + c.h;
                const std::uint8_t red = window[(static_cast<std::size_t>(y) * 400 + x) * 4];
                if (red != (inside ? 255 : 0) && mismatches++ < 5)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << int(red);
            }
        EXPECT_EQ(mismatches, 0);
    }
}

// The caller decides what a missing picture means: nothing is shown, and the texture keeps what
// it held.
TEST_F(TextureTest, ImageThatCannotBeHadIsReportedAndLeavesTheTexture) {
    MessageLog log;
    struct Case {
        const char* what;
        unsigned id;
    };
    // 70000 does not fit in 16 bits; cut down to them it would become 4464, a different id.
    for (const Case& c : {Case{"missing", 999}, Case{"cut short", 7}, Case{"grey", 8}, Case{"too large an id", 70000}}) {
        SCOPED_TRACE(c.what);
        Texture texture;
        const std::uint8_t pixel[4] = {1, 2, 3, 255};
        // Gives the texture a known 1 by 1 size, so a failed load that replaced it would show in
        // the checks below.
        texture.uploadTexture(pixel, 1, 1);
        EXPECT_FALSE(loadImageTexture(c.id, texture));
        EXPECT_EQ(texture.width(), 1);
        EXPECT_EQ(texture.height(), 1);
    }
    // The log spans all four cases: a failed load is told by the return value alone, without a
    // message.
    EXPECT_TRUE(log.messages().empty());
}

}  // namespace
