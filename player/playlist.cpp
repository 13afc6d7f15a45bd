#include "player/playlist.h"

#include "core/module_title.h"
#include "core/resources.h"

int wrapTrackIndex(int index) {
    if (index < 0) return trackCount - 1;
    if (index > trackCount - 1) return 0;
    return index;
}

bool Playlist::load() {
    for (std::size_t i = 0; i < tracks.size(); ++i)
        if (!loadResource(asset::tracks[i], "IT", tracks[i]) && !resourceArriving(asset::tracks[i], "IT")) return false;
    return true;
}

void Playlist::takeArrived() {
    for (std::size_t i = 0; i < tracks.size(); ++i)
        if (tracks[i].empty() && resourceArriving(asset::tracks[i], "IT")) (void)loadResource(asset::tracks[i], "IT", tracks[i]);
}

bool Playlist::arriving(int index) const {
    const std::size_t i = static_cast<std::size_t>(index);
    return i < tracks.size() && tracks[i].empty() && resourceArriving(asset::tracks[i], "IT");
}

bool Playlist::select(int index) {
    if (index < 0 || index >= trackCount) return false;
    currentIndex = index;
    return true;
}

std::string Playlist::currentTitle() const { return moduleTitle({currentModule().data(), currentModule().size()}); }
