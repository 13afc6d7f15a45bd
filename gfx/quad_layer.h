#pragma once
// The lowest drawing layer: the projection quads are drawn in and how one quad with a colour is
// issued. Natively (and through the browser's fixed-function emulation) it is OpenGL 1.1's
// fixed function; the web page can have it over two small WebGL shaders instead, which gathers
// a frame's quads and draws each run of quads with the same texture in one call. Making textures,
// blending, the viewport and clearing are the same OpenGL calls on both. All on the thread whose
// OpenGL context is current.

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
