#include "player/player_screen.h"

int wrapTrackIndex(int index) {
    if (index < 0) return trackCount - 1;
    if (index > trackCount - 1) return 0;
    return index;
}

// The index is made current before the start is tried, and the playing indicator is set after
// it, whether or not the track could be started. An index outside the playlist is ignored.
void PlayerScreen::selectTrack(int index) {
    if (index < 0 || index >= trackCount) return;
    currentTrack = index;
    player.playTrack(tracks[index]);
    setPlayingIndicator();
}

void PlayerScreen::nextTrack() { selectTrack(wrapTrackIndex(currentTrack + 1)); }

void PlayerScreen::previousTrack() { selectTrack(wrapTrackIndex(currentTrack - 1)); }

// A paused module is not stopped, so a paused track halts the playlist with it.
void PlayerScreen::advanceIfStopped() {
    if (player.isStopped()) nextTrack();
}
