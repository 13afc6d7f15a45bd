/*
 * Runs the checks over a set of modules and gathers the results into one report, which
 * reportTables turns into text. checkAlbumTracks takes the files one at a time, storing each kind
 * of result at the file's index, then compares the tracks with one another and merges the misses
 * into a single list. reportTables relies on those lists being equally long. referenceBand
 * measures a single module from elsewhere, with or without readable note content.
 */
#include "album_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace albumcheck {

AlbumReport checkAlbumTracks(const std::vector<TrackFile>& files, const std::set<std::string>& reference, bool whole,
                             const std::function<void(size_t, const Rendering&)>& rendered) {
    AlbumReport out;
    std::vector<std::string> names;
    for (size_t t = 0; t < files.size(); ++t) {
        const auto& file = files[t];
        names.push_back(file.name);
        out.tracks.push_back(checkTrack(file.name, file.bytes));
        auto& report = out.tracks.back();
        // The callback gets the index within `files`, and this is its only chance at the samples,
        // which are released at the end of the round.
        if (rendered) rendered(t, report.rendering);
        try {
            out.characters.push_back(characterOf(file.bytes, report.rendering));
        } catch (const std::exception& e) {
            report.problems.push_back(e.what());
            out.characters.emplace_back();
        }
        // The order matters: soundOf and bandOf take the writing just stored, so it has to be in
        // the list before they run.
        try {
            const auto content = readContent(file.bytes);
            out.writings.push_back(writingOf(content, file.material, report.key));
            out.sounds.push_back(soundOf(file.bytes, report.rendering, content, out.writings.back()));
            out.bands.push_back(bandOf(file.bytes, report.rendering, &out.writings.back(), &content));
            checkBand(out.bands.back());
        } catch (const std::exception& e) {
            report.problems.push_back(e.what());
            // Whichever step failed, each list ends with exactly t + 1 entries: results already
            // stored stay, and missing ones are filled with defaults. Without this, later tracks
            // would land at the wrong index.
            out.writings.resize(t + 1);
            out.sounds.resize(t + 1);
            out.bands.resize(t + 1);
        }
        out.seconds += report.figures.seconds;
        // At 44100 Hz a three-minute song holds about 15.9 million floats, so just one rendering
        // is kept at a time.
        report.rendering.stereo = {};   // the rest needs only the figures
    }
    out.together = compareWriting(out.writings, names, reference);
    for (size_t i = 0; i < files.size(); ++i) {
        for (const auto* missed : {&out.tracks[i].problems, &out.characters[i].floorsMissed, &out.writings[i].floorsMissed,
                                   &out.sounds[i].floorsMissed, &out.bands[i].floorsMissed})
            for (const auto& p : *missed) out.problems.push_back(names[i] + ": " + p);
    }
    std::vector<std::string> album = out.together.problems;
    // These floors concern the full set; a few chosen tracks would miss the total length, for
    // instance. The check for empty also protects the median, which reads apart[mid - 1].
    if (whole && !files.empty()) {
        for (const auto& p : checkSounds(out.sounds)) album.push_back(p);
        for (const auto& p : checkBands(out.bands)) album.push_back(p);
        for (const auto& p : checkAlbum(out.tracks)) album.push_back(p);
        std::vector<double> apart;
        for (const auto& c : out.characters) apart.push_back(c.halvesApart);
        std::sort(apart.begin(), apart.end());
        const size_t mid = apart.size() / 2;
        // For an even count the two middle values are averaged: 0.2, 0.3, 0.5 and 0.6 give 0.4.
        out.halvesApartMedian = apart.size() % 2 ? apart[mid] : (apart[mid - 1] + apart[mid]) / 2;
        if (out.halvesApartMedian < 0.35) {
            char line[96];
            std::snprintf(line, sizeof line, "the halves are apart in a median %.0f %% of the windows, under 35 %%",
                          100 * out.halvesApartMedian);
            album.push_back(line);
        }
    }
    for (const auto& p : album) out.problems.push_back("album: " + p);
    return out;
}

std::string reportTables(const AlbumReport& r) {
    std::string s = tableHeader() + "\n";
    for (const auto& t : r.tracks) s += tableRow(t) + "\n";
    s += "\n" + characterHeader() + "\n";
    for (size_t i = 0; i < r.tracks.size(); ++i) s += characterRow(r.tracks[i].name, r.characters[i]) + "\n";
    s += "\n" + writingHeader() + "\n";
    for (size_t i = 0; i < r.tracks.size(); ++i) s += writingRow(r.tracks[i].name, r.writings[i]) + "\n";
    s += "\n" + soundHeader() + "\n";
    for (size_t i = 0; i < r.tracks.size(); ++i) s += soundRow(r.tracks[i].name, r.sounds[i]) + "\n";
    s += "\n" + bandHeader() + "\n";
    for (size_t i = 0; i < r.tracks.size(); ++i) s += bandRow(r.tracks[i].name, r.bands[i]) + "\n";
    s += "cymbal tails, the largest self-correlation from 30 to 500 ms:\n";
    // Tracks for which cymbalsLine returns an empty text get no line.
    for (size_t i = 0; i < r.tracks.size(); ++i)
        if (const auto line = cymbalsLine(r.tracks[i].name, r.bands[i]); !line.empty()) s += "  " + line + "\n";
    char line[160];
    std::snprintf(line, sizeof line, "crashes: %d, %.0f %% on bar 0 of an 8-bar block, %.0f %% of the gaps exactly 8 bars\n",
                  r.together.crashes, 100 * r.together.crashesOnBlock, 100 * r.together.gapsOfEight);
    s += line;
    std::snprintf(line, sizeof line, "length: %d:%04.1f\n", static_cast<int>(r.seconds) / 60, std::fmod(r.seconds, 60.0));
    s += line;
    return s;
}

Band referenceBand(const std::vector<std::uint8_t>& module) {
    // Outside the try block, so a module that libopenmpt refuses raises its error to the caller
    // instead of reaching the fallback.
    const Rendering mix = render(module);
    try {
        const Content content = readContent(module);
        if (content.lead >= 0) {
            score::Material bars;
            int rows = 0;
            // Order entries that point past the pattern list add no rows.
            for (int o : content.orders)
                if (o < static_cast<int>(content.patterns.size())) rows += static_cast<int>(content.patterns[static_cast<size_t>(o)].size());
            // There is no score to say where bars begin, so they are laid out evenly. The last
            // entry falls at or after the end: 128 rows at 16 per bar give 0, 16, ... 128.
            // rowsPerBar must be positive or the loop would not end.
            for (int row = 0; row < rows + content.rowsPerBar; row += content.rowsPerBar) bars.bars.push_back(row);
            const Writing writing = writingOf(content, bars, "");
            return bandOf(module, mix, &writing, &content);
        }
    } catch (const std::runtime_error&) {
        // Not an IT module: its sound is measured all the same.
    }
    // Also reached when the content was read but has no lead.
    return bandOf(module, mix, nullptr, nullptr);
}

}  // namespace albumcheck
