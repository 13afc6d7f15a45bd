#pragma once
// The eight tracks in playing order: their module copies, which one is current, and how a step
// past either end wraps around.
#include "core/asset_ids.h"
#include "core/byte_buffer.h"

#include <array>
#include <string>

constexpr int trackCount = static_cast<int>(asset::tracks.size());

// Brings a stepped track index back into the playlist: below 0 becomes the last, past the last
// becomes 0.
int wrapTrackIndex(int index);

class Playlist {
public:
    // Copies the embedded modules, in order: false at the first that is missing, with the ones
    // before it kept and the rest left empty.
    bool load();

    // Makes `index` current; false, with nothing changed, outside the playlist.
    bool select(int index);
    int current() const { return currentIndex; }
    int next() const { return wrapTrackIndex(currentIndex + 1); }
    int previous() const { return wrapTrackIndex(currentIndex - 1); }

    // The current track's module and the title it carries.
    const ByteBuffer& currentModule() const { return tracks[static_cast<std::size_t>(currentIndex)]; }
    std::string currentTitle() const;

    // Track `index`'s module copy; 0 to trackCount − 1.
    const ByteBuffer& module(int index) const { return tracks[static_cast<std::size_t>(index)]; }

private:
    std::array<ByteBuffer, trackCount> tracks;
    int currentIndex = 0;
};
