// The album itself: the committed modules are exactly what the generator writes, and each
// track, rendered as the player renders it, meets the album's floors.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "album_check.h"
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

TEST(Album, EveryTrackMeetsTheFloors) {
    std::vector<albumcheck::TrackReport> reports;
    std::string table = albumcheck::tableHeader() + "\n";
    for (const auto& track : album::tracks()) {
        reports.push_back(albumcheck::checkTrack(track.title, committed(track)));
        table += albumcheck::tableRow(reports.back()) + "\n";
        for (const auto& p : reports.back().problems) ADD_FAILURE() << track.title << ": " << p;
    }
    for (const auto& p : albumcheck::checkAlbum(reports)) ADD_FAILURE() << "album: " << p;
    std::cout << table;
}

}  // namespace
