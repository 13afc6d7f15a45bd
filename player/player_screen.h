#pragma once
// The player: every piece of its state in one object, driven by construction, runFrame, the
// pointer and key operations, and teardown. Main thread only; nothing is locked.
//
// The fields are declared in the order the teardown relies on: members are destroyed in reverse,
// so the track player is shut down before the first module buffer is freed, and every texture
// goes while the OpenGL context is still current.
#include "audio/track_player.h"
#include "gfx/byte_buffer.h"
#include "gfx/texture.h"
#include "platform/gl_window.h"

#include <array>
#include <functional>
#include <memory>

// What a click on a button does; may be empty.
using ButtonAction = std::function<void()>;

// A 30 × 30 image control with a normal and an alternate image.
struct Button {
    // Creates the two texture names (texture first); not hovered, no alternate, no action.
    Button() = default;
    // Loads image `imageId` into `texture`, stores a copy of `action`, and places the button at
    // (x, 10), 30 × 30. Ends the program if the image is missing or broken.
    void setup(unsigned imageId, const ButtonAction& newAction, int newX);

    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    Texture texture;
    Texture alternateTexture;
    // The pointer was strictly inside at the last hit test.
    bool hovered = false;
    // Draw alternateTexture instead of texture; on the play/pause button, "playing".
    bool showAlternate = false;
    // Released first on destruction, then alternateTexture, then texture.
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
    // `window` must be current. A missing module or image ends the process.
    explicit PlayerScreen(GlWindow* window);
    PlayerScreen(GlWindow* window, std::unique_ptr<ModuleEngine> engine);
    PlayerScreen(const PlayerScreen&) = delete;
    PlayerScreen& operator=(const PlayerScreen&) = delete;

    // One frame: the output device looked after, the auto-advance check, then the drawing,
    // which ends with the buffer swap.
    void runFrame();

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

    // Drawing.
    void renderFrame();
    void drawButton(const Button& button);

    GlWindow* glWindow;
    int viewportWidth = 400;
    int viewportHeight = 400;
    std::array<Button, 5> buttons;
    Texture leftHalfTexture;
    Texture rightHalfTexture;
    Texture logoTexture;
    std::array<Texture, trackCount> titleTextures;
    std::array<ByteBuffer, trackCount> tracks;
    int currentTrack = 0;
    bool volumeDragging = false;
    TrackPlayer player;

private:
    void construct();
    void setPlayingIndicator() { buttons[playPauseButton].showAlternate = true; }
};
