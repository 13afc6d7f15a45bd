// The album itself: the committed modules are exactly what the generator writes, each track,
// rendered as the player renders it, meets the album's floors, and no two songs share their
// material.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "album_check.h"
#include "generate.h"
#include "songs/album.h"
#include "track_character.h"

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

TEST(Album, EveryTrackMeetsTheFloors) {
    std::vector<albumcheck::TrackReport> reports;
    std::string table = albumcheck::tableHeader() + "\n";
    std::string characters = albumcheck::characterHeader() + "\n";
    std::vector<double> apart;
    for (const auto& track : album::tracks()) {
        const auto bytes = committed(track);
        reports.push_back(albumcheck::checkTrack(track.title, bytes));
        table += albumcheck::tableRow(reports.back()) + "\n";
        for (const auto& p : reports.back().problems) ADD_FAILURE() << track.title << ": " << p;
        const auto character = albumcheck::characterOf(bytes, reports.back().rendering);
        characters += albumcheck::characterRow(track.title, character) + "\n";
        for (const auto& p : character.floorsMissed) ADD_FAILURE() << track.title << ": " << p;
        apart.push_back(character.halvesApart);
        reports.back().rendering.stereo = {};
    }
    for (const auto& p : albumcheck::checkAlbum(reports)) ADD_FAILURE() << "album: " << p;
    std::sort(apart.begin(), apart.end());
    EXPECT_GE((apart[3] + apart[4]) / 2, 0.35) << "median share of windows with the halves apart";
    std::cout << table << characters;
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
