#pragma once
// The lowest drawing layer: textures, the start of a frame, the projection quads are drawn in
// and how one quad with a colour is issued. Natively (and through the browser's fixed-function
// emulation) it is OpenGL 1.1's fixed function, on the thread whose OpenGL context is current.
// On the web page it gathers a frame's quads and hands them, with the textures, to the page's
// picture (gfx/web/picture.js), which draws each run of quads with the same texture in one call
// with two small WebGL shaders, off the page's main thread where the browser can.

#include <cstddef>
#include <cstdint>

// A new texture's name (never 0); empty until filled.
unsigned makeTexture();

// Fills `texture` with `width` × `height` RGBA pixels, rows top first: linear filtering, no
// mipmaps; repeated past the edges natively, clamped on the web (where WebGL 1 samples a texture
// whose sides are not powers of two as black otherwise).
void fillTexture(unsigned texture, const std::uint8_t* pixels, int width, int height);

#ifdef ORVANTA_WEB_PICTURE
// Fills `texture` from the `bytes` bytes of a PNG file at `png`: the page's picture decodes it
// with the browser's own decoder, off the main thread where it draws from a Worker.
void fillTextureFromPng(unsigned texture, const std::uint8_t* png, std::size_t bytes);
#endif

// Gives `texture` back; 0 is no texture.
void dropTexture(unsigned texture);

// Starts a frame over the whole `width` × `height` pixel viewport: cleared to the background,
// opaque (where the window system composites a framebuffer with alpha, as Wayland does, the
// clear writes alpha 1 and then only the colours are written), blended by alpha from then on.
void beginFrame(int width, int height);

// Sets the state quads are drawn in: `units` × `units` units, origin at the top left, y
// downward, stretched over the viewport; textured until told otherwise.
void beginQuads(int units);

// The colour of the quads that follow; on a textured quad it scales the texels. Components
// above 1 count as 1, as fixed-function OpenGL clamps them.
void setQuadColour(float red, float green, float blue, float alpha);

// Whether the quads that follow show their texture scaled by their colour, or the colour alone.
void setQuadTextured(bool textured);

// The texture (an OpenGL texture name) that the textured quads that follow show.
void setQuadTexture(unsigned texture);

// A quad from (left, top) to (right, bottom) in units, with texture coordinates (s0, t0) at its
// top left and (s1, t1) at its bottom right, drawn in the current colour and texturing.
void issueQuad(float left, float top, float right, float bottom, float s0, float t0, float s1, float t1);

// Ends the quads since beginQuads: every one of them is in the framebuffer after it. Quads may be
// drawn only here, so until then the OpenGL state they are drawn in (blending, the viewport, the
// colour mask) stays as it was at beginQuads, and their texture is set by setQuadTexture alone.
void endQuads();
