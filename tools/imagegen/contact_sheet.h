#pragma once
// The review sheet: every image over the program's background at 1:1, the picture at its
// lowest and highest opacity, and mock frames composed the way the program draws them.
#include "artwork.h"
#include "canvas.h"
#include "typeface.h"

// What a mock frame shows.
struct FrameState {
    double leftAlpha = 1.0;   // picture half opacities, 0.3 to 1
    double rightAlpha = 1.0;
    int track = 0;            // 0 to 7
    bool playing = true;      // the play/pause button shows the pause glyph
    int hoveredButton = -1;   // index into the button table, or -1
    double volume = 0.5;      // 0 to 1
    double progress = 0.0;    // 0 to 1
};

// One 400 × 400 frame as the program composes it: background, picture halves at (0, -4), logo
// at opacity 0.5, title strip at y 335, buttons with their hover backdrop, volume slider and
// seek bar.
RgbaPixels composeFrame(const Artwork& art, const FrameState& state);

RgbaPixels drawContactSheet(const Artwork& art, const Typeface& labels);
