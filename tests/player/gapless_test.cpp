// The end of one album track and the start of the next as a listener hears them: the player
// screen over the real engine on SDL's disk audio driver at real-time pace, seeked to a few
// seconds before the end of a track and left to run its frames. What the device played must hold
// the last frame of the first module and, straight after it, the first frame of the next:
// nothing added between them and nothing left out, whatever silence the modules carry themselves.
#include "player/player_screen.h"

#include "audio/sdl_module_engine.h"
#include "core/output_format.h"
#include "support/message_log.h"
#include "support/module_render.h"
#include "support/wav_analysis.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr std::size_t second = 44100;
// Rendering cut into other calls may round a sample one step the other way; two steps cover it.
constexpr int roundingSteps = 2;

int peak(const std::vector<std::int16_t>& frames, std::size_t first, std::size_t count) {
    int most = 0;
    for (std::size_t i = 2 * first; i < 2 * (first + count) && i < frames.size(); ++i) most = std::max(most, std::abs(frames[i]));
    return most;
}

// Where in `heard` the frames of `piece` stand, to within rounding: the first place at or after
// `from`, none when they are not there. A loud frame of the piece anchors the search.
std::optional<std::size_t> locate(const std::vector<std::int16_t>& heard, const std::vector<std::int16_t>& piece,
                                std::size_t from) {
    const std::size_t frames = piece.size() / 2;
    std::size_t anchor = 0;
    for (std::size_t i = 0; i < frames; ++i)
        if (std::abs(piece[2 * i]) > std::abs(piece[2 * anchor])) anchor = i;
    auto close = [](int a, int b) { return std::abs(a - b) <= roundingSteps; };
    for (std::size_t at = from; at + frames <= heard.size() / 2; ++at) {
        if (!close(heard[2 * (at + anchor)], piece[2 * anchor])) continue;
        bool same = true;
        for (std::size_t i = 0; i < 2 * frames && same; ++i) same = close(heard[2 * at + i], piece[i]);
        if (same) return at;
    }
    return std::nullopt;
}

std::size_t leadingSilence(const std::vector<std::int16_t>& frames) {
    std::size_t n = 0;
    while (2 * n + 1 < frames.size() && frames[2 * n] == 0 && frames[2 * n + 1] == 0) ++n;
    return n;
}

std::size_t trailingSilence(const std::vector<std::int16_t>& frames) {
    std::size_t n = 0;
    const std::size_t total = frames.size() / 2;
    while (n < total && frames[2 * (total - 1 - n)] == 0 && frames[2 * (total - 1 - n) + 1] == 0) ++n;
    return n;
}

TEST(GaplessTrackChange, TheNextTrackStartsOnTheFrameAfterTheLast) {
    const std::string capture = (std::filesystem::temp_directory_path() /
                                 ("orvanta-gapless-" + std::to_string(getpid()) + ".raw")).string();
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", capture.c_str(), 1);
    unsetenv("SDL_DISKAUDIODELAY");
    MessageLog log;

    std::vector<std::int16_t> heard;
    std::vector<std::int16_t> first;
    std::vector<std::int16_t> next;
    {
        auto engine = std::make_unique<SdlModuleEngine>();
        SdlModuleEngine* device = engine.get();
        PlayerScreen screen(nullptr, std::move(engine));
        ASSERT_TRUE(log.messages().empty()) << log.messages().front().text;
        ASSERT_FALSE(device->silentOutput()) << "the disk driver did not open";
        ASSERT_EQ(screen.trackStatus().index, 0);
        first = renderModule(screen.tracks().module(0).data(), screen.tracks().module(0).size());
        next = renderModule(screen.tracks().module(1).data(), screen.tracks().module(1).size());
        // Full volume, so that what was heard is what the renders hold.
        screen.setVolume(1.0f);

        // Six seconds before the end, past the point where the next track is loaded.
        const std::int64_t lengthUs = output::microseconds(screen.trackStatus().lengthBytes);
        ASSERT_GT(lengthUs, 10'000'000);
        screen.seekToTime(lengthUs - 6'000'000);
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (screen.trackStatus().index == 0 && std::chrono::steady_clock::now() < deadline) {
            screen.runUnseenFrame();
            std::this_thread::sleep_for(20ms);
        }
        ASSERT_EQ(screen.trackStatus().index, 1) << "the second track did not come";
        // Two seconds of it heard.
        const std::uint64_t target = device->renderedFrames() + 2 * second;
        while (device->renderedFrames() < target && std::chrono::steady_clock::now() < deadline) {
            screen.runUnseenFrame();
            std::this_thread::sleep_for(20ms);
        }
        ASSERT_GE(device->renderedFrames(), target);
        EXPECT_TRUE(log.messages().empty()) << log.messages().front().text;
        device->free();
        heard = StereoCapture::readRaw(capture).samples;
    }
    std::filesystem::remove(capture);

    // A second of sound near the end of the first track and one from the start of the next, each
    // found in what was heard, place both tracks' frames there: the first one's end and the
    // second one's start must be the same frame.
    const std::size_t firstLength = first.size() / 2;
    std::size_t before = second / 2;  // how far before the end the first piece ends
    while (before < 5 * second && peak(first, firstLength - before - second, second) < 256) before += second / 2;
    const std::vector<std::int16_t> lastPiece(first.end() - 2 * (before + second), first.end() - 2 * before);
    std::size_t sounding = 0;  // the next track's first frame of sound
    while (sounding < next.size() / 2 && peak(next, sounding, 1) < 64) ++sounding;
    ASSERT_LT(sounding + second, next.size() / 2);
    const std::vector<std::int16_t> firstPiece(next.begin() + 2 * sounding, next.begin() + 2 * (sounding + second));
    const auto end = locate(heard, lastPiece, 0);
    ASSERT_TRUE(end) << "the end of the first track is not in what was heard";
    const std::size_t lastFrame = *end + second + before;  // the frame after the first track's last
    const auto found = locate(heard, firstPiece, lastFrame > second ? lastFrame - second : 0);
    ASSERT_TRUE(found) << "the start of the second track is not in what was heard after the first";
    const std::size_t start = *found - sounding;
    std::cout << "figure: frames between the two tracks " << static_cast<long>(start) - static_cast<long>(lastFrame)
              << " (the modules' own silences: " << trailingSilence(first) << " frames at the end, "
              << leadingSilence(next) << " at the start)\n";
    EXPECT_EQ(static_cast<long>(start) - static_cast<long>(lastFrame), 0)
        << "frames between the last of one track and the first of the next";
}

}  // namespace
