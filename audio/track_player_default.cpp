#include "audio/track_player.h"

// Alone in its file, so that a program built on another engine never links the real one.
TrackPlayer::TrackPlayer() : TrackPlayer(makeDefaultModuleEngine()) {}
