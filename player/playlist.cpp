/*
 * Loads the module copies and keeps the current index in range, which currentModule needs because
 * it indexes unchecked.
 */
#include "player/playlist.h"

#include "core/module_title.h"
#include "core/resources.h"

int wrapTrackIndex(int index) {
    // Not a modulo: with eight tracks -1 gives 7, while 8 and 12 both give 0.
    if (index < 0) return trackCount - 1;
    if (index > trackCount - 1) return 0;
    return index;
}

bool Playlist::load() {
    for (std::size_t i = 0; i < tracks.size(); ++i)
        if (!loadResource(asset::tracks[i], "IT", tracks[i])) return false;
    return true;
}

bool Playlist::select(int index) {
    if (index < 0 || index >= trackCount) return false;
    currentIndex = index;
    return true;
}

std::string Playlist::currentTitle() const { return moduleTitle({currentModule().data(), currentModule().size()}); }
