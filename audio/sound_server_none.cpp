/*
 * Answers false at once, so callers go straight on to SDL.
 */
#include "audio/sound_server.h"

bool soundServerLacksDevices(std::chrono::milliseconds) { return false; }
