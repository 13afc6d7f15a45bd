/*
 * Stands in for the X11 lookup where there is none, answering 0.
 */
#include "platform/xft_dpi.h"

namespace platform {

double xftDotsPerInch() { return 0.0; }

}  // namespace platform
