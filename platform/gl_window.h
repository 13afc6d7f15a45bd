#pragma once
#include "platform/window.h"

// The main window with its OpenGL rendering context. The entry creates and owns it; the
// PlayerScreen keeps a pointer to it for presenting frames and for minimising.
struct GlWindow {
    platform::WindowHandle window = nullptr;
    // The drawable that frames are presented on; empty if it could not be had.
    platform::WindowHandle deviceContext = nullptr;
    // Empty until createGlContext has made one, and on any failure.
    platform::GlContextHandle renderingContext = nullptr;
};
