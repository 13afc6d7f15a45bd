/*
 * Reports the message, then exits without destroying the callers' local objects.
 */
#include "player/fatal_error.h"

#include "platform/message_box.h"

#include <cstdlib>

void fatalError(const char* message) {
    platform::showMessageBox(message, "Fail occured");
    std::exit(1);
}
