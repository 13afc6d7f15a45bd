#pragma once
// A look at the desktop's sound server (PulseAudio, or PipeWire's Pulse service) before SDL's
// audio starts on it.
#include <chrono>

// True when a server answers within `limit` but has no default sink or no default source: no
// output device yet (a server that is still starting), or every one of them gone. False when
// it has both, when none answers in time, and in builds without PulseAudio's client library.
// It never starts a server.
bool soundServerLacksDevices(std::chrono::milliseconds limit);
