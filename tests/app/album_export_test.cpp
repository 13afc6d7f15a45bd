// The album export with the product's own embedded tracks: every file decodes (its MD5 checked)
// to exactly the samples the engine's mixer plays for that module, carries its tags and the
// cover, and replaces a file that was there only because `force` is set.
#include "app/album_export.h"
#include "audio/module_mixer.h"
#include "audio/module_render.h"
#include "core/byte_buffer.h"
#include "core/resources.h"

#include <FLAC/metadata.h>
#include <FLAC/stream_decoder.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int rate = 44100;

// The order is shared by all the checks: entry i is resource 102 + i and track number i + 1. The
// zero-padded numbers also make this the sorted order, so it can be compared with a sorted
// directory listing.
const char* const fileNames[8] = {
    "01 - First Light.flac",     "02 - Glass Harbour.flac",    "03 - Copper Skies.flac",
    "04 - Midnight Circuit.flac", "05 - Lanterns Adrift.flac", "06 - Tidewater Engine.flac",
    "07 - Velvet Comet.flac",    "08 - The Long Way Home.flac",
};

// Filled by the two callbacks below, which get it as libFLAC's client pointer. The format fields
// are overwritten by each frame, so they end up holding the last frame's values.
struct Decoded {
    std::vector<std::int16_t> samples;  // interleaved stereo
    unsigned rate = 0, channels = 0, bits = 0;
    bool failed = false;
};

FLAC__StreamDecoderWriteStatus onFrame(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                       const FLAC__int32* const channels[], void* client) {
    auto* d = static_cast<Decoded*>(client);
    d->rate = frame->header.sample_rate;
    d->channels = frame->header.channels;
    d->bits = frame->header.bits_per_sample;
    // Checked before channels[1] is touched, since a mono frame has no second channel. Aborting
    // makes the decoding call return false, which decodeFlac turns into `failed`.
    if (d->channels != 2) return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    for (unsigned i = 0; i < frame->header.blocksize; ++i) {
        // libFLAC hands over one 32-bit array per channel; the samples are interleaved here to
        // match the layout the mixer renders. The narrowing keeps the value only for 16-bit files,
        // so the test checks `bits` too.
        d->samples.push_back(static_cast<std::int16_t>(channels[0][i]));
        d->samples.push_back(static_cast<std::int16_t>(channels[1][i]));
    }
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

// libFLAC may resynchronise and go on after reporting an error, so the flag is set here and never
// cleared.
void onError(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* client) {
    static_cast<Decoded*>(client)->failed = true;
}

// The whole file through libFLAC with MD5 checking: `failed` on any error or a wrong MD5.
Decoded decodeFlac(const fs::path& file) {
    Decoded d;
    FLAC__StreamDecoder* decoder = FLAC__stream_decoder_new();
    // Has to come before the init call: libFLAC refuses to change this setting on an initialised
    // decoder.
    FLAC__stream_decoder_set_md5_checking(decoder, true);
    if (FLAC__stream_decoder_init_file(decoder, file.c_str(), onFrame, nullptr, onError, &d) !=
        FLAC__STREAM_DECODER_INIT_STATUS_OK) {
        d.failed = true;
    } else {
        if (!FLAC__stream_decoder_process_until_end_of_stream(decoder)) d.failed = true;
        if (!FLAC__stream_decoder_finish(decoder)) d.failed = true;  // false on an MD5 mismatch
    }
    FLAC__stream_decoder_delete(decoder);
    return d;
}

// The engine's mixer playing the module from its start at full volume, for its whole length, in
// calls of the size the export makes.
std::vector<std::int16_t> engineRender(const ByteBuffer& module) {
    ModuleMixer mixer(rate);
    const MusicHandle h = mixer.load(module.data(), module.size());
    EXPECT_NE(h, 0u);
    const std::uint64_t length = mixer.lengthFrames(h);
    mixer.play(h);
    // Lengths and positions count frames, while the vector counts samples, two to a frame; hence
    // the factor 2 here and in the render offset.
    std::vector<std::int16_t> out(2 * length);
    constexpr std::size_t block = renderBlockFrames;
    for (std::uint64_t at = 0; at < length; at += block) {
        // Waiting before each block keeps the reference independent of how fast the decoding runs
        // on this machine.
        EXPECT_TRUE(mixer.awaitDecoded(std::chrono::seconds(30)));
        // The last block is cut to what remains: a length of two blocks and 10 frames renders
        // block, block, 10, and never writes past the end of `out`.
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(block, length - at));
        mixer.render(out.data() + 2 * at, n, 0);
    }
    return out;
}

// The first sample index at which the two differ; the size when they do not.
std::size_t firstDifference(const std::vector<std::int16_t>& a, const std::vector<std::int16_t>& b) {
    // Only the first range has an end, so `b` must be at least as long as `a`; the test asserts
    // equal sizes before calling this.
    return static_cast<std::size_t>(std::mismatch(a.begin(), a.end(), b.begin()).first - a.begin());
}

// Serves only as the failure message, telling a rounding difference of 1 from really different
// audio. Like firstDifference, it needs `b` to be no shorter than `a`.
std::string largestDifference(const std::vector<std::int16_t>& a, const std::vector<std::int16_t>& b) {
    int largest = 0;
    std::size_t count = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Both operands are promoted to int, so even -32768 - 32767 = -65535 does not overflow.
        const int step = std::abs(a[i] - b[i]);
        largest = std::max(largest, step);
        count += step != 0;
    }
    return "largest difference " + std::to_string(largest) + " in " + std::to_string(count) + " samples";
}

std::map<std::string, std::string> tagsOf(const fs::path& file) {
    std::map<std::string, std::string> tags;
    FLAC__StreamMetadata* block = nullptr;
    // A file whose tags can't be read gives an empty map, which then fails the caller's
    // comparisons.
    if (!FLAC__metadata_get_tags(file.c_str(), &block)) return tags;
    const auto& comments = block->data.vorbis_comment;
    for (FLAC__uint32 i = 0; i < comments.num_comments; ++i) {
        const std::string entry(reinterpret_cast<const char*>(comments.comments[i].entry), comments.comments[i].length);
        const auto eq = entry.find('=');
        // Splits at the first '=', so a value may contain more of them: "COMMENT=a=b" becomes
        // COMMENT and "a=b". When a name is repeated, the last value stays.
        tags[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    FLAC__metadata_object_delete(block);
    return tags;
}

class AlbumExport : public ::testing::Test {
protected:
    void SetUp() override {
        // A writable array, because mkdtemp replaces the X's in place with the name it created.
        char pattern[] = "/tmp/orvanta-export-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        // Only the parent exists at this point; the test creates "album" itself, and TearDown
        // removes the parent with everything in it.
        folder = fs::path(pattern) / "album";
    }
    void TearDown() override { fs::remove_all(folder.parent_path()); }
    fs::path folder;
};

TEST_F(AlbumExport, ForcedExportReplacesAndMatchesTheEngine) {
    fs::create_directories(folder);
    // The temporary stream is closed at the end of this statement, so the old file is complete on
    // disk before the export starts.
    std::ofstream(folder / fileNames[0]) << "an older file";
    std::ostringstream messages;
    ASSERT_TRUE(exportAlbum({folder, /*force=*/true}, messages)) << messages.str();

    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    // Directory iteration has no defined order. Comparing the whole listing also catches any extra
    // file left in the folder.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, std::vector<std::string>(std::begin(fileNames), std::end(fileNames)));
    // One progress line a track.
    const std::string progress = messages.str();
    EXPECT_EQ(std::count(progress.begin(), progress.end(), '\n'), 8) << progress;

    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(fileNames[i]);
        const fs::path file = folder / fileNames[i];
        const Decoded d = decodeFlac(file);
        ASSERT_FALSE(d.failed);
        EXPECT_EQ(d.rate, 44100u);
        EXPECT_EQ(d.bits, 16u);
        ByteBuffer module;
        ASSERT_TRUE(loadResource(102 + static_cast<unsigned>(i), "IT", module));
        const std::vector<std::int16_t> reference = engineRender(module);
        // Fatal on a mismatch, because the sample comparison below relies on equal sizes.
        ASSERT_EQ(d.samples.size(), reference.size());
        EXPECT_EQ(firstDifference(d.samples, reference), reference.size()) << largestDifference(d.samples, reference);
        // At two samples a frame, a minute is 2 × 60 × 44100 = 5,292,000 samples.
        EXPECT_GT(reference.size(), 2u * 60 * rate);  // every track is over a minute

        auto tags = tagsOf(file);
        const std::string name = fileNames[i];
        // Drops the five characters of "01 - " and the five of ".flac": the 21 characters of "01 -
        // First Light.flac" leave 11, "First Light".
        EXPECT_EQ(tags["TITLE"], name.substr(5, name.size() - 10));
        EXPECT_EQ(tags["ALBUM"], "Orvanta");
        EXPECT_EQ(tags["TRACKNUMBER"], std::to_string(i + 1));
        EXPECT_EQ(tags["TRACKTOTAL"], "8");
        EXPECT_FALSE(tags["ARTIST"].empty());
        EXPECT_EQ(tags["DATE"].size(), 4u);
        // rfind from position 0 can match only at the start, so this is a prefix test; text after
        // the album line is free.
        EXPECT_EQ(tags["COMMENT"].rfind(tags["TITLE"] + "\nfrom the album Orvanta\n", 0), 0u) << tags["COMMENT"];

        FLAC__StreamMetadata* picture = nullptr;
        // The null description accepts any, and unsigned(-1) sets no limit on width, height, depth
        // or colours.
        ASSERT_TRUE(FLAC__metadata_get_picture(file.c_str(), &picture, FLAC__STREAM_METADATA_PICTURE_TYPE_FRONT_COVER,
                                               "image/png", nullptr, unsigned(-1), unsigned(-1), unsigned(-1),
                                               unsigned(-1)));
        EXPECT_EQ(picture->data.picture.width, 256u);
        EXPECT_EQ(picture->data.picture.height, 256u);
        // A PNG file starts with a non-ASCII byte followed by the letters "PNG", hence the offset
        // of 1.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(picture->data.picture.data) + 1, 3), "PNG");
        FLAC__metadata_object_delete(picture);
    }
}

}  // namespace
