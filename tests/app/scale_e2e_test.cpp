// The real executable on private X displays whose desktop publishes Xft.dpi 96, 144 and 192:
// the window is 400 units of the desktop on each, the frame on the screen is the one drawn
// here from the right set of images at that size, and clicks at the controls' places act.
#include "desktop/app_run.h"
#include "desktop/reference_frame.h"

#include "player/layout.h"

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

class ScaledDesktop : public ::testing::TestWithParam<ScaleCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(desktop.ok()) << desktop.failure();
        ASSERT_TRUE(frame.ok()) << "no OpenGL context for the reference";
    }

    int side() const { return GetParam().side; }
    int pixel(int units) const { return frame.pixel(units); }

    // Polls the screen until `area` (but `skip`) shows what `view` shows there.
    void expectToSee(const FrameView& view, UnitArea area, const char* what, UnitArea skip = {}) {
        const std::string failure = frame.waitToSee(view, [this] { return run->grabWindow(); }, area, skip);
        EXPECT_TRUE(failure.empty()) << what << ": " << failure;
    }

    DesktopSession desktop{1920, 1200, "Xft.dpi:\t" + std::to_string(GetParam().dpi) + "\n"};
    ReferenceFrame frame{GetParam().side};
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
    expectToSee(view, playPauseButton, "the pause symbol while playing");

    // Paused, with the pointer over the picture: the levels are zero and nothing moves but the
    // fill, which stands wherever the pause caught it.
    ASSERT_TRUE(run->click(pixel(25), pixel(25)));
    ASSERT_TRUE(desktop.xdotool({"mousemove", std::to_string(run->window.x + pixel(200)),
                                 std::to_string(run->window.y + pixel(250))}));
    view = pausedAtStart(side());
    expectToSee(view, wholeFrame, "the paused frame", seekTrack);

    // The next button starts the second track, the volume bar sets the volume where it is
    // pressed, and the seek bar jumps to the middle of the track.
    ASSERT_TRUE(run->click(pixel(105), pixel(25)));
    view.titleImage = layout::firstTitleImage + 1;
    expectToSee(view, titleStrip, "the second track's title");
    view.buttons[2].image = layout::pauseImage;
    expectToSee(view, playPauseButton, "the pause symbol");

    ASSERT_TRUE(run->click(pixel(180), pixel(25)));
    view.knob = layout::knob(0.25f);
    expectToSee(view, volumeBar, "the knob at a quarter");

    ASSERT_TRUE(run->click(pixel(200), pixel(51)));
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    int fill = 0;
    do {
        // Light grey along the middle row of the seek track, from its left end.
        const ScreenImage screen = run->grabWindow();
        fill = 0;
        for (int x = pixel(10); x < pixel(390); ++x)
            if (screen.at(x, pixel(51))[0] > 150) ++fill;
        if (std::abs(fill / frame.scale() - 190) <= 4) break;
        waitMilliseconds(100);
    } while (std::chrono::steady_clock::now() < deadline);
    EXPECT_NEAR(fill / frame.scale(), 190, 4) << "the fill after seeking to the middle, in units";

    ASSERT_TRUE(run->key("Escape"));
    EXPECT_EQ(run->process.waitExit(10s), 0);
}

INSTANTIATE_TEST_SUITE_P(XftDpi, ScaledDesktop, ::testing::Values(ScaleCase{96, 400}, ScaleCase{144, 600}, ScaleCase{192, 800}),
                         [](const auto& param) { return "dpi" + std::to_string(param.param.dpi); });

}  // namespace
