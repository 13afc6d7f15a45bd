// The real executable on private X displays whose desktop publishes Xft.dpi 96, 144 and 192:
// the window is 400 units of the desktop on each, the frame on the screen is the one drawn
// here from the right set of images at that size, and clicks at the controls' places act.
#include "desktop/app_run.h"

#include "gfx/frame_renderer.h"
#include "player/layout.h"
#include "support/gl_test_context.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

using namespace std::chrono_literals;

struct ScaleCase {
    int dpi;
    int side;  // the window's side in pixels
};

void PrintTo(const ScaleCase& c, std::ostream* out) { *out << c.dpi << " dpi"; }

// A rectangle of the window in its own units.
struct Area {
    int x0, y0, x1, y1;  // [x0, x1) × [y0, y1)
};

constexpr Area wholeWindow{0, 0, 400, 400};
constexpr Area titleStrip{0, 335, 400, 385};
constexpr Area playPauseButton{10, 10, 40, 40};
constexpr Area volumeBar{150, 14, 250, 36};
// The seek track and its fill, which moves while the music plays.
constexpr Area seekTrack{0, 49, 400, 55};

// What the program shows once paused at the start with the pointer away from the controls.
FrameView pausedAtStart(int side) {
    FrameView view;
    view.viewportWidth = side;
    view.viewportHeight = side;
    view.leftHalfImage = layout::leftHalfImage;
    view.rightHalfImage = layout::rightHalfImage;
    view.logoImage = layout::logoImage;
    view.titleImage = layout::firstTitleImage;
    view.halves = layout::halves;
    view.logo = layout::logo;
    view.title = layout::title;
    const std::size_t images[] = {layout::closeImage, layout::minimiseImage, layout::playImage, layout::previousImage,
                                  layout::nextImage};
    const int xs[] = {layout::closeX, layout::minimiseX, layout::playPauseX, layout::previousX, layout::nextX};
    for (std::size_t i = 0; i < frameButtonCount; ++i)
        view.buttons[i] = {images[i], {xs[i], layout::buttonY, layout::buttonSize, layout::buttonSize}, false};
    view.volumeTrack = layout::volume.bar;
    view.knob = layout::knob(0.5f);
    view.seekTrack = layout::seek.bar;
    view.fill = layout::fill(0, 0);
    return view;
}

class ScaledDesktop : public ::testing::TestWithParam<ScaleCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(desktop.ok()) << desktop.failure();
        // The reference frames are drawn here, off the screen, by the program's own renderer.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        unsetenv("ORVANTA_SCALE");
        gl = std::make_unique<GlTestContext>(side(), side());
        ASSERT_TRUE(gl->ok()) << "no OpenGL context for the reference";
        renderer.emplace(layout::imageIds, layout::doubleSizeImageIds, side());
    }
    void TearDown() override {
        renderer.reset();
        gl.reset();
    }

    int side() const { return GetParam().side; }
    double scale() const { return side() / 400.0; }
    // The physical pixel at the centre of the unit (x, y).
    int pixel(int units) const { return static_cast<int>((units + 0.5) * scale()); }

    std::vector<std::uint8_t> reference(const FrameView& view) {
        renderer->draw(view);
        return gl->pixels();
    }

    // Pixels of `area` where the screen differs from `expected` (RGBA rows, side × side) by
    // more than `tolerance` in a channel; the first one is described in `where`.
    int differing(const ScreenImage& screen, const std::vector<std::uint8_t>& expected, Area area, Area skip,
                  std::string& where) const {
        const auto to = [this](int units) { return static_cast<int>(std::lround(units * scale())); };
        int count = 0;
        for (int y = to(area.y0); y < to(area.y1); ++y)
            for (int x = to(area.x0); x < to(area.x1); ++x) {
                if (y >= to(skip.y0) && y < to(skip.y1) && x >= to(skip.x0) && x < to(skip.x1)) continue;
                const auto seen = screen.at(x, y);
                const std::uint8_t* want = &expected[(static_cast<std::size_t>(y) * side() + x) * 4];
                for (int c = 0; c < 3; ++c)
                    if (std::abs(seen[c] - want[c]) > tolerance) {
                        if (count++ == 0)
                            where = "(" + std::to_string(x) + ", " + std::to_string(y) + ") shows " + std::to_string(seen[0]) +
                                    "," + std::to_string(seen[1]) + "," + std::to_string(seen[2]) + " for " +
                                    std::to_string(want[0]) + "," + std::to_string(want[1]) + "," + std::to_string(want[2]);
                        break;
                    }
            }
        return count;
    }

    // Polls the screen until `area` (but `skip`) shows what `expected` shows there.
    void expectToSee(const std::vector<std::uint8_t>& expected, Area area, const char* what, Area skip = {}) {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        int count = 0;
        std::string where;
        do {
            count = differing(run->grabWindow(), expected, area, skip, where);
            if (count == 0) return;
            waitMilliseconds(100);
        } while (std::chrono::steady_clock::now() < deadline);
        ADD_FAILURE() << what << ": " << count << " pixels differ, the first at " << where;
    }

    // llvmpipe draws the same frame here and in the program, to the bit.
    static constexpr int tolerance = 0;

    DesktopSession desktop{1920, 1200, "Xft.dpi:\t" + std::to_string(GetParam().dpi) + "\n"};
    std::unique_ptr<GlTestContext> gl;
    std::optional<FrameRenderer> renderer;
    std::unique_ptr<AppRun> run;
};

TEST_P(ScaledDesktop, TheWindowIsFourHundredUnitsAndShowsTheRightArtAndTheControlsAct) {
    run = std::make_unique<AppRun>(&desktop, ORVANTA_EXECUTABLE);
    ASSERT_TRUE(run->process.started());
    ASSERT_TRUE(run->waitForMainWindow(20s)) << "no window; standard error:\n" << run->errorOutput();
    EXPECT_EQ(run->window.width, side());
    EXPECT_EQ(run->window.height, side());
    EXPECT_EQ(run->window.x, (1920 - side()) / 2);
    EXPECT_EQ(run->window.y, (1200 - side()) / 2);

    // Playing: the first frame is up once the button shows the pause symbol.
    FrameView view = pausedAtStart(side());
    view.buttons[2].image = layout::pauseImage;
    expectToSee(reference(view), playPauseButton, "the pause symbol while playing");

    // Paused, with the pointer over the picture: the levels are zero and nothing moves but the
    // fill, which stands wherever the pause caught it.
    ASSERT_TRUE(run->click(pixel(25), pixel(25)));
    ASSERT_TRUE(desktop.xdotool({"mousemove", std::to_string(run->window.x + pixel(200)),
                                 std::to_string(run->window.y + pixel(250))}));
    view = pausedAtStart(side());
    expectToSee(reference(view), wholeWindow, "the paused frame", seekTrack);

    // The next button starts the second track, the volume bar sets the volume where it is
    // pressed, and the seek bar jumps to the middle of the track.
    ASSERT_TRUE(run->click(pixel(105), pixel(25)));
    view.titleImage = layout::firstTitleImage + 1;
    expectToSee(reference(view), titleStrip, "the second track's title");
    view.buttons[2].image = layout::pauseImage;
    expectToSee(reference(view), playPauseButton, "the pause symbol");

    ASSERT_TRUE(run->click(pixel(180), pixel(25)));
    view.knob = layout::knob(0.25f);
    expectToSee(reference(view), volumeBar, "the knob at a quarter");

    ASSERT_TRUE(run->click(pixel(200), pixel(51)));
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    int fill = 0;
    do {
        // Light grey along the middle row of the seek track, from its left end.
        const ScreenImage screen = run->grabWindow();
        fill = 0;
        for (int x = pixel(10); x < pixel(390); ++x)
            if (screen.at(x, pixel(51))[0] > 150) ++fill;
        if (std::abs(fill / scale() - 190) <= 4) break;
        waitMilliseconds(100);
    } while (std::chrono::steady_clock::now() < deadline);
    EXPECT_NEAR(fill / scale(), 190, 4) << "the fill after seeking to the middle, in units";

    ASSERT_TRUE(run->key("Escape"));
    EXPECT_EQ(run->process.waitExit(10s), 0);
}

INSTANTIATE_TEST_SUITE_P(XftDpi, ScaledDesktop, ::testing::Values(ScaleCase{96, 400}, ScaleCase{144, 600}, ScaleCase{192, 800}),
                         [](const auto& param) { return "dpi" + std::to_string(param.param.dpi); });

}  // namespace
