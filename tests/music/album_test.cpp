// The album itself: the committed modules are exactly what the generator writes, each track,
// rendered as the player renders it, meets the album's floors, and no two songs share their
// material.
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <iterator>

#include "album_report.h"
#include "generate.h"
#include "songs/album.h"

namespace {

std::vector<std::uint8_t> committed(const album::Track& track) {
    std::ifstream file(std::string(ORVANTA_SOURCE_DIR) + "/assets/music/" + track.file, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(Album, HasEightTracks) { EXPECT_EQ(album::tracks().size(), 8u); }

TEST(Album, CommittedModulesAreTheGeneratorsOutput) {
    for (const auto& track : album::tracks()) {
        const auto bytes = committed(track);
        ASSERT_FALSE(bytes.empty()) << track.file << " is missing";
        EXPECT_TRUE(album::generate(track) == bytes) << track.file << " differs from what the scores make";
    }
}

// Every floor album-check holds the album to, from the file and loudness rules to the writing
// (newness, chords, motifs, rhythms, ornaments, crashes, swing) and the sound (leads that move,
// loops, the stage).
TEST(Album, EveryTrackMeetsTheFloors) {
    std::vector<albumcheck::TrackFile> files;
    for (const auto& track : album::tracks()) files.push_back({track.title, committed(track), track.compose().material});
    const auto report =
        albumcheck::checkAlbumTracks(files, albumcheck::readReference(ORVANTA_LEAD_BARS_REFERENCE), true);
    for (const auto& p : report.problems) ADD_FAILURE() << p;
    std::cout << albumcheck::reportTables(report);
}

TEST(Album, SongsShareNoProgressionOrMotif) {
    const auto& tracks = album::tracks();
    std::vector<score::Material> material;
    for (const auto& track : tracks) material.push_back(track.compose().material);
    for (size_t a = 0; a < tracks.size(); ++a)
        for (size_t b = a + 1; b < tracks.size(); ++b)
            for (const auto& p : score::shared(material[a], material[b]))
                ADD_FAILURE() << tracks[a].title << " and " << tracks[b].title << " share the " << p;
}

}  // namespace
