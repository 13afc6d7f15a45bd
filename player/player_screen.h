#pragma once
// The player: every piece of its state in one object, driven by construction, runFrame, the
// pointer and key operations, and teardown. Main thread only; nothing is locked.
//
// The fields are declared in the order the teardown relies on: members are destroyed in reverse,
// so the track player is shut down before the first module buffer is freed, and every texture
// goes while the OpenGL context is still current.
//
// The screen issues no OpenGL call itself: each frame it describes what shows (frameView) and
// hands that to its renderer, which owns the textures.
#include "audio/track_player.h"
#include "gfx/byte_buffer.h"
#include "gfx/frame_renderer.h"
#include "platform/gl_window.h"

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

// What a click on a button does; may be empty.
using ButtonAction = std::function<void()>;

// A 30 × 30 image control with a normal and an alternate image (indices of the renderer's
// images, layout::ImageIndex).
struct Button {
    // Not hovered, no alternate, no action.
    Button() = default;
    // Shows `imageImage` (and `alternate` when showAlternate is set), stores a copy of `action`,
    // and places the button at (x, 10), 30 × 30.
    void setup(std::size_t imageIndex, std::size_t alternate, const ButtonAction& newAction, int newX);

    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    std::size_t image = 0;
    std::size_t alternateImage = 0;
    // The pointer was strictly inside at the last hit test.
    bool hovered = false;
    // Show alternateImage instead of image; on the play/pause button, "playing".
    bool showAlternate = false;
    ButtonAction action;
};

// Indices of `PlayerScreen::buttons`.
enum ButtonIndex { closeButton = 0, minimizeButton = 1, playPauseButton = 2, previousButton = 3, nextButton = 4 };

constexpr int trackCount = 8;

// Brings a stepped track index back into the playlist: below 0 becomes 7, above 7 becomes 0.
int wrapTrackIndex(int index);

class PlayerScreen {
public:
    // Builds the screen from the embedded resources and starts track 0. The OpenGL context of
    // `window` must be current. A missing module or image ends the process. Without a window
    // or without a rendering context no image is loaded and frames are described but not drawn:
    // the music plays, and the player's logic runs without OpenGL.
    explicit PlayerScreen(GlWindow* window);
    PlayerScreen(GlWindow* window, std::unique_ptr<ModuleEngine> engine);
    PlayerScreen(const PlayerScreen&) = delete;
    PlayerScreen& operator=(const PlayerScreen&) = delete;

    // One frame: the output device looked after, the auto-advance check, then the drawing,
    // which ends with the buffer swap.
    void runFrame();
    // A frame while the window shows nothing: all of runFrame but the drawing and the swap.
    void runUnseenFrame();

    // Playlist.
    void selectTrack(int index);
    void nextTrack();
    void previousTrack();
    void advanceIfStopped();

    // Pointer controls, in window pixels.
    bool hitTest(int px, int py);
    void handleClick(int px, int py);
    void releasePointer();
    void togglePause();

    // Drawing. frameView asks the track player for the levels (one query a channel), then the
    // length and the position; renderFrame draws that and swaps once, unless it is the very frame
    // on the screen already (paused, the pointer still): then it neither draws nor swaps.
    FrameView frameView();
    void renderFrame();
    // The screen may no longer show the last frame (exposed, restored, resized): the next
    // renderFrame draws and swaps whatever it describes.
    void showAgain();

    GlWindow* glWindow;
    int viewportWidth = 400;
    int viewportHeight = 400;
    std::array<Button, 5> buttons;
    std::optional<FrameRenderer> renderer;  // empty without a window
    std::array<ByteBuffer, trackCount> tracks;
    int currentTrack = 0;
    bool volumeDragging = false;
    TrackPlayer player;

private:
    // The last frame drawn and presented; empty before the first and after showAgain.
    std::optional<FrameView> shownFrame;
    void construct();
    void setPlayingIndicator() { buttons[playPauseButton].showAlternate = true; }
};
