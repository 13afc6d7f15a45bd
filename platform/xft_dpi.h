#pragma once
// The desktop's text resolution as X11 desktops publish it for every client: the Xft.dpi entry
// of the root window's resource database (GNOME, KDE and Xfce set 192 at 200 %).

namespace platform {

// Xft.dpi of the display that DISPLAY names; 0 when there is no such display or entry, or no
// X11 in this build.
double xftDotsPerInch();

}  // namespace platform
