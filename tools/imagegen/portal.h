#pragma once
// The emblem of Orvanta: a pointed arch that opens onto a moonlit bay at first light, with a
// starry sky, layered ridges, the moon's path on the water and lanterns drifting on it. It is
// mirror-symmetric about the vertical line x = portalAxis of the 400 × 400 picture, and fits in
// x 96..308, y 78..326 of it, glow included.
#include "canvas.h"

inline constexpr double portalAxis = 202.0;
inline constexpr double portalTop = 78.0;
inline constexpr double portalBottom = 326.0;
inline constexpr double portalHalfWidth = 106.0;

// Appends a four-pointed star to the current path: arms of length `arm` from (x, y), pinched to
// `waist` between them. The emblem's keystone; the logo's ornament repeats it.
void sparklePath(cairo_t* cr, double x, double y, double arm, double waist);

// Paints the emblem onto `canvas`: a picture point (x, y) lands on canvas pixel
// (offsetX + scale * x, offsetY + scale * y). Below about half size the painting leaves out what
// would only be noise, and thickens what must stay visible.
void paintPortal(Canvas& canvas, double scale, double offsetX, double offsetY);

// Paints the emblem centred on a square icon canvas, the arch's sides and base on whole pixels.
void paintPortalIcon(Canvas& canvas);
