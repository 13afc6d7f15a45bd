#pragma once
// Every figure of the album check for a set of tracks, and every floor they miss: each track's
// file and rendering, its character, its writing and its sound, then what the tracks share and,
// for the whole album, its length, loudness spread, lead sounds and halves apart.
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "album_check.h"
#include "album_writing.h"
#include "score.h"
#include "track_band.h"
#include "track_character.h"
#include "track_sound.h"

namespace albumcheck {

struct TrackFile {
    std::string name;
    std::vector<std::uint8_t> bytes;
    score::Material material;   // the bar lines and chords of its score
};

struct AlbumReport {
    std::vector<TrackReport> tracks;   // renderings emptied once measured
    std::vector<Character> characters;
    std::vector<Writing> writings;
    std::vector<Sound> sounds;
    std::vector<Band> bands;
    AlbumWriting together;
    double seconds = 0;
    double halvesApartMedian = 0;
    std::vector<std::string> problems;   // "<track>: ..." and "album: ..."
};

// `whole` when the tracks are the album, so the floors of the album as a whole apply too.
// `reference` holds the earlier edition's lead bars (see readReference). `rendered` sees each
// track's full rendering before it is let go.
AlbumReport checkAlbumTracks(const std::vector<TrackFile>& files, const std::set<std::string>& reference, bool whole,
                             const std::function<void(size_t, const Rendering&)>& rendered = {});

// The tables of the report, one line a track, and the crash figures.
std::string reportTables(const AlbumReport& report);

// Another tracker's module measured as the album's tracks are, for comparison: the band's
// figures (the lead's from an IT module whose instrument names one as the lead, its bars from
// the module's row highlight). Throws std::runtime_error when no engine can read it.
Band referenceBand(const std::vector<std::uint8_t>& module);

}  // namespace albumcheck
