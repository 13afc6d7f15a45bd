#pragma once
// The player: every piece of its state in one object, driven by construction, runFrame, the
// operations below, and teardown. Main thread only; nothing is locked. Everything outside the
// player enters through these operations.
//
// The members are declared in the order the teardown relies on: members are destroyed in
// reverse, so the track player is shut down before the first module buffer is freed, and every
// texture goes while the OpenGL context is still current.
//
// The screen issues no OpenGL call itself: each frame it describes what shows (frameView) and
// hands that to its renderer, which owns the textures.
#include "audio/track_player.h"
#include "gfx/frame_renderer.h"
#include "platform/gl_window.h"
#include "player/playlist.h"
#include "player/pointer_controls.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// The current track as the desktop's media controls show it. Length and position are bytes of
// the output format, output::unknown when not known.
// The size of the drawable the frames are drawn into, in pixels.
struct Viewport {
    int width = 400;
    int height = 400;
};

struct TrackStatus {
    int index = 0;
    std::string title;
    bool playing = false;
    std::uint64_t lengthBytes = 0;
    std::uint64_t positionBytes = 0;
};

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
    // The size of the drawable the next frames are drawn into.
    void setViewport(int width, int height);

    // Playlist. The index is made current before the start is tried, and the playing
    // indicator is set after it, whether or not the track could be started; an index outside the
    // playlist is ignored. Stepping wraps around.
    void selectTrack(int index);
    void nextTrack();
    void previousTrack();
    // A paused module is not stopped, so a paused track halts the playlist with it.
    void advanceIfStopped();

    // Pointer controls, in window pixels.
    bool hitTest(int px, int py);
    void handleClick(int px, int py);
    void releasePointer();

    // Playback. togglePause flips the play/pause button and resumes or pauses to match it.
    void togglePause();
    bool playing() const { return controls.showsPlaying(); }
    float volume() const { return player.volume(); }
    // Clamped to 0..1; anything not a number is 0.
    void setVolume(float value);
    // One notch is a tenth, up for a positive count.
    void stepVolume(int notches);
    // Jumps to that time of the track, as the seek bar does at the same fraction of the length;
    // a paused track stays paused. Nothing happens while the length is not known.
    void seekToTime(std::int64_t positionUs);
    // Asks the track player for the length, then the position.
    TrackStatus trackStatus();
    int currentTrack() const { return playlist.current(); }

    // Drawing. frameView asks the track player for the levels (one query a channel), then the
    // length and the position; renderFrame draws that and swaps once, unless it is the very frame
    // on the screen already (paused, the pointer still): then it neither draws nor swaps.
    FrameView frameView();
    void renderFrame();
    // The screen may no longer show the last frame (exposed, restored, resized): the next
    // renderFrame draws and swaps whatever it describes.
    void showAgain();

    // Read-only views of the parts, for tests that look inside.
    const PointerControls& pointerControls() const { return controls; }
    // A shell without a window to close or minimise gives those buttons actions of its own.
    PointerControls& pointerControls() { return controls; }
    const Playlist& tracks() const { return playlist; }
    const FrameRenderer* frameRenderer() const { return renderer ? &*renderer : nullptr; }
    const GlWindow* window() const { return glWindow; }
    Viewport viewport() const { return viewportSize; }

private:
    void construct();
    void play(int index);

    GlWindow* glWindow;
    Viewport viewportSize;
    PointerControls controls;
    std::optional<FrameRenderer> renderer;  // empty without a window
    Playlist playlist;
    TrackPlayer player;
    // The last frame drawn and presented; empty before the first and after showAgain.
    std::optional<FrameView> shownFrame;
};
