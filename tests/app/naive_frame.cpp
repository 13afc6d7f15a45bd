// The frame of the player drawn the obvious way with nothing but SDL2 and OpenGL 1.1: the same
// borderless 400 × 400 window on SDL's default framebuffer (round(400 × SCALE) pixels a side,
// drawn from the 2× images when SCALE is above 1), every image as a whole blended quad, colour
// and depth cleared, a 20 ms pause after each frame. The picture halves pulse on a fixed pattern
// instead of music. app_bench runs it beside the real program.
// Usage: naive_frame SECONDS [SCALE]
#include "bench_report.h"
#include "core/asset_ids.h"
#include "gfx/png_decoder.h"
#include "platform/resources.h"

#include <GL/gl.h>
#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// The product's images: buttons, halves, logo, titles; at 1× and at 2×.
constexpr std::array<unsigned, 17> imageIds{
    asset::closeButton, asset::minimiseButton, asset::playButton, asset::pauseButton, asset::previousButton,
    asset::nextButton,  asset::leftHalf,       asset::rightHalf,  asset::logo,        asset::titles[0],
    asset::titles[1],   asset::titles[2],      asset::titles[3],  asset::titles[4],   asset::titles[5],
    asset::titles[6],   asset::titles[7]};
// Same order as imageIds, because main picks images by index whichever array is in use: 0 to 5 are
// the buttons, 6 and 7 the halves, 8 the logo and 9 to 16 the titles.
constexpr std::array<unsigned, 17> doubleSizeImageIds{
    asset::closeButton2x, asset::minimiseButton2x, asset::playButton2x, asset::pauseButton2x, asset::previousButton2x,
    asset::nextButton2x,  asset::leftHalf2x,       asset::rightHalf2x,  asset::logo2x,        asset::titles2x[0],
    asset::titles2x[1],   asset::titles2x[2],      asset::titles2x[3],  asset::titles2x[4],   asset::titles2x[5],
    asset::titles2x[6],   asset::titles2x[7]};

// Needs a current GL context. Returns 0 when the resource is empty or does not decode; 0 is GL's
// default texture, so the caller can still bind it without a check.
GLuint loadTexture(unsigned id) {
    const auto bytes = platform::findResource(static_cast<std::uint16_t>(id), "PNG");
    ByteBuffer file;
    file.resize(bytes.size());
    std::copy(bytes.begin(), bytes.end(), file.data());
    RgbaImage image;
    PngMemoryReader reader;
    if (file.empty() || !reader.decodePng(file, image)) return 0;
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // Only level 0 is uploaded. GL's default minifying filter expects mipmaps and would leave the
    // texture incomplete, so this line is required.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // GL copies the pixels during the call, so image may go out of scope on return.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(image.width), static_cast<GLsizei>(image.height), 0,
                 GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
    return name;
}

// The texture is multiplied by the current colour, so the alpha last given to glColor4f fades the
// whole image. The first uploaded row (t = 0) lands on the smaller y, which main's projection puts
// at the top.
void quad(GLuint texture, int x, int y, int w, int h) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2i(x, y);
    glTexCoord2f(1, 0);
    glVertex2i(x + w, y);
    glTexCoord2f(1, 1);
    glVertex2i(x + w, y + h);
    glTexCoord2f(0, 1);
    glVertex2i(x, y + h);
    glEnd();
}

// Texturing is off while drawing, or a texel of the last bound texture would tint the grey. The
// colour stays changed afterwards, so set it again before the next quad.
void bar(float grey, int x, int y, int w, int h) {
    glDisable(GL_TEXTURE_2D);
    glColor4f(grey, grey, grey, 1.0f);
    glRecti(x, y, x + w, y + h);
    glEnable(GL_TEXTURE_2D);
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    // Values below 1 are raised to 1, and so is text that is not a number, which atof reads as 0.
    const double scale = argc > 2 ? std::max(1.0, std::atof(argv[2])) : 1.0;
    const int side = static_cast<int>(std::lround(400 * scale));
    const auto& ids = scale > 1.0 ? doubleSizeImageIds : imageIds;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "naive_frame: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("naive frame", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, side, side,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_BORDERLESS);
    // Creating the context also makes it current, which loadTexture relies on below.
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        std::fprintf(stderr, "naive_frame: %s\n", SDL_GetError());
        return 1;
    }
    std::array<GLuint, imageIds.size()> textures{};
    for (std::size_t i = 0; i < imageIds.size(); ++i) textures[i] = loadTexture(ids[i]);

    FrameMeter meter;
    // The clock starts after the textures are loaded, so loading does not use up the run time.
    const std::int64_t end = steadyNs() + static_cast<std::int64_t>(seconds * 1e9);
    for (std::uint64_t frame = 0; steadyNs() < end; ++frame) {
        SDL_Event event;
        // Events are drained and dropped; only the deadline ends the loop.
        while (SDL_PollEvent(&event)) {
        }
        glViewport(0, 0, side, side);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // Drawing stays in 400 × 400 units with y growing downwards, whatever the window size:
        // with a side of 800, one unit covers two pixels.
        glOrtho(0, 400, 400, 0, -1, 1);
        glClearColor(8 / 255.0f, 12 / 255.0f, 30 / 255.0f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_TEXTURE_2D);
        // Runs between 0 and 1 about every 31 frames (2π / 0.2). The halves move in opposition: at
        // 1 the left has alpha 1.0 and the right 0.3, at 0 the reverse.
        const float pulse = 0.5f + 0.5f * std::sin(static_cast<float>(frame) * 0.2f);
        glColor4f(1, 1, 1, 0.3f + 0.7f * pulse);
        quad(textures[6], 0, -4, 400, 400);
        glColor4f(1, 1, 1, 1.0f - 0.7f * pulse);
        quad(textures[7], 0, -4, 400, 400);
        glColor4f(1, 1, 1, 0.5f);
        quad(textures[8], 0, 0, 400, 400);
        glColor4f(1, 1, 1, 1);
        // The title changes every 200 frames and wraps after 1600: frame 450 gives 9 + 2, the
        // third title.
        quad(textures[9 + (frame / 200) % 8], 0, 335, 400, 50);
        const int buttonX[] = {360, 330, 10, 50, 90};
        // Index 2, the play symbol, is left out, as the pause symbol takes its place at x 10.
        const std::size_t buttonImage[] = {0, 1, 3, 4, 5};
        for (int b = 0; b < 5; ++b) quad(textures[buttonImage[b]], buttonX[b], 10, 30, 30);
        bar(0.2f, 160, 24, 80, 2);
        bar(1.0f, 200, 15, 2, 20);
        bar(0.2f, 10, 50, 380, 4);
        // The fill grows one unit a frame from 0 to 379, then starts again.
        bar(0.7f, 10, 50, static_cast<int>(frame % 380), 4);
        SDL_GL_SwapWindow(window);
        meter.presented();
        // This comes on top of the drawing and swap time, so the loop stays at or below about 50
        // frames a second.
        SDL_Delay(20);
    }
    meter.print();
    // Textures go first, while their context is still current; names that are 0 are ignored.
    glDeleteTextures(static_cast<GLsizei>(textures.size()), textures.data());
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
