/*
 * Measures how a tracker module is written and compares the results between tracks. The order list
 * is first unrolled into one run of rows with times, and the analysis then works on song rows: it
 * settles the swing, then the lead notes, the chord changes and the crashes. Swing has to come
 * before the lead, because a delayed lead note is an ornament when the delay is not part of the
 * swing. The comparison needs the finished analyses of the tracks together; it builds text keys
 * for chords, motifs and rhythms, gathers which tracks use each, and writes figures and missed
 * floors back into them. The table row can be printed before that, but its shared figures would
 * still hold their defaults.
 */
#include "album_writing.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace albumcheck {
namespace {

// Effect letters are stored as numbers from A = 1, so 'A' - 64 is 1 and 'T' - 64 is 20.
constexpr int cmdA = 'A' - 64, cmdG = 'G' - 64, cmdJ = 'J' - 64, cmdQ = 'Q' - 64, cmdS = 'S' - 64, cmdT = 'T' - 64;

bool isNote(const Content::Cell& c) { return c.note >= 0 && c.note < 120; }
// Note values from 120 up carry no pitch and end the sounding note; so does effect S with C in the
// high half of its parameter, the note cut.
bool ends(const Content::Cell& c) { return c.note >= 120 || (c.command == cmdS && (c.param >> 4) == 0xC); }
// The low half of the parameter is the delay in ticks: 0xD3 gives 3, while 0xD0 gives 0 and counts
// as undelayed.
int delayOf(const Content::Cell& c) { return c.command == cmdS && (c.param >> 4) == 0xD ? c.param & 15 : 0; }
// A slide to a note can stand in the effect column as G or in the volume column as 193 to 202.
bool slides(const Content::Cell& c) { return c.command == cmdG || (c.volume >= 193 && c.volume <= 202); }

std::string lower(std::string s) {
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char above 127 may be.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char ch) { return std::tolower(ch); });
    return s;
}

// The rows as played, in order, with the time each starts and its ticks.
struct Played {
    // Pointers into the Content given to `play`, so they hold only while its patterns live
    // unchanged. A pattern ordered twice appears twice with the same pointers.
    std::vector<const std::vector<Content::Cell>*> rows;
    // One entry longer than the other lists: the last is the time the song ends.
    std::vector<double> start;     // seconds
    std::vector<int> speed;        // ticks of the row
    std::vector<double> tick;      // seconds a tick
};

Played play(const Content& c) {
    Played p;
    int speed = std::max(1, c.speed), tempo = std::max(32, c.tempo);
    double t = 0;
    for (int o : c.orders) {
        // Orders that name no pattern add neither rows nor time.
        if (o < 0 || o >= static_cast<int>(c.patterns.size())) continue;
        for (const auto& row : c.patterns[static_cast<size_t>(o)]) {
            for (const auto& cell : row) {
                // A zero parameter leaves the speed alone, as a T parameter below 0x20 leaves the
                // tempo; either change holds until the next one.
                if (cell.command == cmdA && cell.param > 0) speed = cell.param;
                if (cell.command == cmdT && cell.param >= 0x20) tempo = cell.param;
            }
            p.rows.push_back(&row);
            p.start.push_back(t);
            p.speed.push_back(speed);
            p.tick.push_back(2.5 / tempo);
            t += speed * 2.5 / tempo;
        }
    }
    p.start.push_back(t);
    return p;
}

// Scale steps of a pitch in the key: chromatic notes count with the degree below.
int scaleStep(int pitch, int tonic, bool minor) {
    // Indexed by semitones above the tonic. The tables differ where the third, sixth and seventh
    // fall: 3 semitones is still step 1 in major but step 2 in minor, and in minor both 10 and 11
    // are step 6, so a raised seventh keeps its degree.
    static constexpr int major[12] = {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6};
    static constexpr int minorSteps[12] = {0, 0, 1, 2, 2, 3, 3, 4, 5, 5, 6, 6};
    const int rel = pitch - tonic;
    // Division rounds towards zero, so pitches below the tonic need their own branch to round
    // down. One semitone below gives rel -1, octave -1 and pc 11, hence step -7 + 6 = -1; twelve
    // below gives exactly -7.
    const int octave = rel >= 0 ? rel / 12 : -((11 - rel) / 12);
    const int pc = rel - 12 * octave;
    return 7 * octave + (minor ? minorSteps : major)[pc];
}

// Adding 0.5 before the cut rounds a share to the nearest whole: 0.256 prints as 26 %.
std::string percent(double share) { return std::to_string(static_cast<int>(share * 100 + 0.5)) + " %"; }

}  // namespace

// Fills the figures that one track yields alone; the shared ones wait for `compareWriting`. The
// steps depend on each other: the swing type and swung bars decide which delays ornament the lead,
// and the lead must be in row order before it is split into bars.
Writing writingOf(const Content& content, const score::Material& material, const std::string& key) {
    Writing w;
    w.tonic = material.tonic;
    const std::string k = lower(key);
    // A key text containing none of these mode names is read as major.
    w.minor = k.find("minor") != std::string::npos || k.find("dorian") != std::string::npos ||
              k.find("aeolian") != std::string::npos || k.find("phrygian") != std::string::npos;
    const Played p = play(content);
    const int total = static_cast<int>(p.rows.size());
    const auto& bars = material.bars;
    // The last entry of `bars` is the end of the last bar, not the start of another. With the
    // first at 0 and the last at or past the final row, any played row has a bar and a following
    // bar line, which the lookups below index without checking.
    if (bars.size() < 2 || bars.front() != 0 || bars.back() < total)
        throw std::runtime_error("the score's bars cover " + std::to_string(bars.empty() ? 0 : bars.back()) + " of the module's " +
                                 std::to_string(total) + " rows");
    // Needs the bar lines in ascending order. With lines at 0, 16 and 32, row 15 is in bar 0 and
    // row 16 in bar 1.
    auto barOf = [&](int row) { return static_cast<int>(std::upper_bound(bars.begin(), bars.end(), row) - bars.begin()) - 1; };
    const int channels = content.channels;
    const int rpb = std::max(1, content.rowsPerBeat);
    // Beats are counted afresh from the bar line, so a bar that is no whole number of beats does
    // not shift those after it.
    auto beatPosition = [&](int row) { return (row - bars[static_cast<size_t>(barOf(row))]) % rpb; };

    // Swing by note delays: the position in the beat whose onsets are most often delayed.
    int delayedHalf = 0, delayedOdd = 0;
    for (int r = 0; r < total; ++r)
        for (const auto& cell : *p.rows[static_cast<size_t>(r)])
            if (isNote(cell) && delayOf(cell) > 0) {
                const int pos = beatPosition(r);
                // With four rows a beat, position 2 is the half and 1 and 3 are the odd rows. The
                // half is tested first since it can be odd itself, as position 1 is with two rows
                // a beat.
                if (rpb % 2 == 0 && pos == rpb / 2) ++delayedHalf;
                else if (pos % 2 == 1) ++delayedOdd;
            }
    // At least eight delays are needed, and a tie goes to eighths. Ten on the half against twelve
    // on odd rows makes sixteenths; eight against eight makes eighths.
    const bool eighths = delayedHalf >= 8 && delayedHalf >= delayedOdd, sixteenths = !eighths && delayedOdd >= 8;
    auto swingPosition = [&](int pos) { return eighths ? pos == rpb / 2 : sixteenths && pos % 2 == 1; };
    // ... and every row off the beat moves in a bar swung by eighths, the odd rows in one by sixteenths.
    auto moves = [&](int pos) { return eighths ? pos != 0 : sixteenths && pos % 2 == 1; };
    // Swing is judged bar by bar, so straight passages of a swung track are not counted as notes
    // left on the grid. The entry for the closing bar line stays false.
    std::vector<bool> swungBar(bars.size(), false);
    if (eighths || sixteenths) {
        std::vector<int> delayedInBar(bars.size(), 0);
        for (int r = 0; r < total; ++r)
            for (const auto& cell : *p.rows[static_cast<size_t>(r)])
                if (isNote(cell) && delayOf(cell) > 0 && swingPosition(beatPosition(r))) ++delayedInBar[static_cast<size_t>(barOf(r))];
        for (size_t b = 0; b < bars.size(); ++b) swungBar[b] = delayedInBar[b] >= 2;
        // Delays that never gather two to a bar are ornaments.
        if (std::find(swungBar.begin(), swungBar.end(), true) != swungBar.end()) w.swing = 'D';
    }
    // Swing by row speeds: rows of unequal lengths inside a beat (8,4 or 8,8,4,4) move the rows
    // after the long ones off the beat's even grid.
    std::vector<long> ticksBefore(static_cast<size_t>(total) + 1, 0);
    // Running sum of ticks, one entry more than the rows, so the length of any stretch is a
    // difference of two entries.
    for (int r = 0; r < total; ++r) ticksBefore[static_cast<size_t>(r) + 1] = ticksBefore[static_cast<size_t>(r)] + p.speed[static_cast<size_t>(r)];
    std::vector<bool> offGrid(static_cast<size_t>(total), false);
    int movedRows = 0;
    for (int r = 0; r < total; ++r) {
        const int pos = beatPosition(r), beat = r - pos;
        // The beat is shortened where the bar or the song ends before it is complete.
        const int length = std::min({rpb, bars[static_cast<size_t>(barOf(r)) + 1] - beat, total - beat});
        const long into = ticksBefore[static_cast<size_t>(r)] - ticksBefore[static_cast<size_t>(beat)];
        const long whole = ticksBefore[static_cast<size_t>(beat + length)] - ticksBefore[static_cast<size_t>(beat)];
        // Compares into / whole with pos / length, multiplied out to stay in integers. At speeds
        // 8,4,8,4 the beat has 24 ticks: row 1 gives 8 * 4 = 32 against 24 and is off, row 2 gives
        // 12 * 4 = 48 against 48 and is on. A beat at one steady speed has no row off, however
        // fast it is.
        offGrid[static_cast<size_t>(r)] = into * length != pos * whole;
        movedRows += offGrid[static_cast<size_t>(r)];
    }
    // Delay swing, once found, takes precedence over row speeds, and fewer than 16 moved rows
    // leave the track straight.
    if (!w.swing && movedRows >= 16) w.swing = 'A';
    for (int r = 0; r < total; ++r) {
        const auto i = static_cast<size_t>(r);
        const bool speedSwung = w.swing == 'A' && offGrid[i];
        const bool delaySwung = w.swing == 'D' && swungBar[static_cast<size_t>(barOf(r))] && moves(beatPosition(r));
        if (!speedSwung && !delaySwung) continue;
        int delayed = 0, straight = 0;
        for (const auto& cell : *p.rows[i])
            if (isNote(cell)) {
                ++w.swungOnsets;
                ++(delayOf(cell) > 0 ? delayed : straight);
            }
        // Under speed swing the row itself moves and takes its notes with it, so notes can be left
        // straight only where delays make the swing.
        if (delaySwung) {
            w.straightOnsets += straight;
            w.halfSwungRows += delayed > 0 && straight > 0;
        }
    }

    // The lead: its instruments and the channel carrying most of their volume.
    std::vector<bool> isLead(content.instrumentNames.size());
    // Any instrument with "lead" somewhere in its name counts, in upper or lower case.
    for (size_t i = 0; i < isLead.size(); ++i) isLead[i] = lower(content.instrumentNames[i]).find("lead") != std::string::npos;
    std::vector<double> weight(static_cast<size_t>(channels), 0);
    {
        // The instrument last named on each channel, since a note without an instrument number
        // plays on with it. Numbers start at 1; 0 means none yet.
        std::vector<int> current(static_cast<size_t>(channels), 0);
        for (int r = 0; r < total; ++r)
            for (size_t ch = 0; ch < static_cast<size_t>(channels); ++ch) {
                const auto& cell = (*p.rows[static_cast<size_t>(r)])[ch];
                if (cell.instrument > 0) current[ch] = cell.instrument;
                const int ins = current[ch] - 1;
                // A volume of 0 to 64 is the note's weight; any other value, an empty column or a
                // volume effect, weighs 32.
                if (isNote(cell) && ins >= 0 && ins < static_cast<int>(isLead.size()) && isLead[static_cast<size_t>(ins)])
                    weight[ch] += cell.volume >= 0 && cell.volume <= 64 ? cell.volume : 32;
            }
    }
    // A lead that answers itself from two channels plays on both; an echo plays quieter.
    const double heaviest = weight.empty() ? 0 : *std::max_element(weight.begin(), weight.end());
    // Without lead notes the heaviest weight is 0, and the test for it keeps silent channels from
    // all qualifying. With a lead at 640, an echo at 200 falls below the 320 needed and is left
    // out.
    for (int ch = 0; ch < channels; ++ch)
        if (heaviest > 0 && weight[static_cast<size_t>(ch)] >= 0.5 * heaviest) w.leadChannels.push_back(ch);

    for (int leadChannel : w.leadChannels) {
        const auto ch = static_cast<size_t>(leadChannel);
        // Marks where this channel's notes begin in the shared list, so the closing step after the
        // loop touches none from an earlier channel.
        const size_t first = w.lead.size();
        int current = 0;
        bool open = false;   // the last lead note still sounds
        // Gives the sounding note its length once its end is known. The time includes the delay of
        // the ending cell: a note struck at row 4 and replaced at row 6 with a 3-tick delay is 2
        // rows long and lasts 3 ticks beyond them.
        auto close = [&](int row, double at) {
            if (!open) return;
            w.lead.back().rows = row - w.lead.back().row;
            w.lead.back().seconds = at - w.lead.back().start;
            open = false;
        };
        for (int r = 0; r < total; ++r) {
            const auto i = static_cast<size_t>(r);
            const auto& cell = (*p.rows[i])[ch];
            const double at = p.start[i] + delayOf(cell) * p.tick[i];
            if (cell.instrument > 0) current = cell.instrument;
            // Must run before a new note is added, because closing writes to the last entry of the
            // list. A note of another instrument ends the lead note too.
            if (ends(cell) || isNote(cell)) close(r, at);
            const bool lead = current > 0 && current <= static_cast<int>(isLead.size()) && isLead[static_cast<size_t>(current - 1)];
            if (!isNote(cell) || !lead) continue;
            LeadNote n;
            n.row = r;
            n.pitch = cell.note;
            n.start = at;
            // A delay counts as swing under the same test as the onset count above; elsewhere it
            // makes the note an ornament.
            const bool swingDelay = w.swing == 'D' && swungBar[static_cast<size_t>(barOf(r))] && moves(beatPosition(r));
            n.ornament = slides(cell) || (delayOf(cell) > 0 && !swingDelay);
            w.lead.push_back(n);
            open = true;
            // An arpeggio or retrigger anywhere in the note ornaments it.
            for (int q = r; q < total; ++q) {
                const auto& later = (*p.rows[static_cast<size_t>(q)])[ch];
                // The note's own row is exempt from the stop, as its cell holds a note and would
                // end the search at once.
                if (q > r && (isNote(later) || ends(later))) break;
                if (later.command == cmdJ || later.command == cmdQ) w.lead.back().ornament = true;
            }
        }
        if (w.lead.size() > first) close(total, p.start.back());
    }
    // In playing order; of two channels striking together, the first counts.
    std::stable_sort(w.lead.begin(), w.lead.end(), [](const LeadNote& a, const LeadNote& b) { return a.row < b.row; });
    // Dropping equals works on neighbours, so it relies on the sort; that sort is stable and the
    // channels were added in ascending order, so the lowest channel's note survives.
    w.lead.erase(std::unique(w.lead.begin(), w.lead.end(), [](const LeadNote& a, const LeadNote& b) { return a.row == b.row; }),
                 w.lead.end());
    {
        int quick = 0, lastBar = -1;
        for (const auto& n : w.lead) {
            // A note that is both short and ornamented is counted once.
            if (n.rows < 2 || n.ornament) ++quick;
            const int b = barOf(n.row);
            const int begin = bars[static_cast<size_t>(b)];
            // A bar is opened at its first lead note, which works because the notes are in row
            // order. Bars without a lead note get no entry.
            if (b != lastBar) w.bars.push_back({bars[static_cast<size_t>(b) + 1] - begin, {}});
            lastBar = b;
            w.bars.back().notes.emplace_back(n.row - begin, n.pitch);
        }
        w.quickNotes = w.lead.empty() ? 0 : static_cast<double>(quick) / static_cast<double>(w.lead.size());
    }

    // The chords: at each row the first part written there names the chord; a chord struck
    // again is no change.
    std::map<int, std::string> changes;
    // A set, so parts placed at the same row make one section.
    std::set<int> sections;
    for (const auto& placement : material.harmony) {
        sections.insert(placement.row);
        // `emplace` leaves an existing row untouched, which is what lets the first part written
        // there win; the map also sorts the rows.
        for (const auto& [row, degree] : placement.chords) changes.emplace(row, degree);
    }
    std::vector<std::pair<int, std::string>> timeline;
    for (const auto& [row, degree] : changes)
        if (timeline.empty() || timeline.back().second != degree) timeline.emplace_back(row, degree);
    for (const auto& c : timeline) {
        w.chords.push_back(c.second);
        w.chordRows.push_back(c.first);
        w.chordOnBarLine.push_back(std::binary_search(bars.begin(), bars.end(), c.first));
    }
    for (int start : sections) {
        // Finds the chord in force at the section's start: the first change after it, then one
        // step back. With changes at rows 0, 16, 32 and 48, a section at row 20 opens on the
        // chords of 16, 32 and 48.
        auto it = std::upper_bound(timeline.begin(), timeline.end(), start,
                                   [](int row, const std::pair<int, std::string>& c) { return row < c.first; });
        if (it == timeline.begin()) continue;
        --it;
        // A section with fewer than three chords left before the song ends has no opening to
        // compare.
        if (timeline.end() - it < 3) continue;
        w.openings.push_back({it[0].second, it[1].second, it[2].second});
    }

    // Crashes: the notes of the instruments named "crash", one a row.
    for (int r = 0; r < total; ++r) {
        bool crash = false;
        for (const auto& cell : *p.rows[static_cast<size_t>(r)]) {
            const int ins = cell.instrument - 1;
            if (isNote(cell) && ins >= 0 && ins < static_cast<int>(content.instrumentNames.size()) &&
                lower(content.instrumentNames[static_cast<size_t>(ins)]).find("crash") != std::string::npos)
                crash = true;
        }
        // Stored as bar and row inside it, so that the comparison can test 8-bar blocks and gaps
        // even when bars differ in length.
        if (crash) w.crashes.emplace_back(barOf(r), r - bars[static_cast<size_t>(barOf(r))]);
    }
    return w;
}

// Bar of 16 rows with pitches 60, 64, 62 at rows 0, 6, 8 reads "16: 0,0 6,4 8,2". This text is
// looked up in the reference set, so a change of format would make the stored bars stop matching.
std::string barShape(const LeadBar& bar) {
    std::string s = std::to_string(bar.rows) + ":";
    for (const auto& [onset, pitch] : bar.notes) s += " " + std::to_string(onset) + "," + std::to_string(pitch - bar.notes.front().second);
    return s;
}

// The bar's length leads the text, so equal onsets in bars of 12 and 16 rows stay different
// rhythms.
std::string rhythmOf(const LeadBar& bar) {
    std::string s = std::to_string(bar.rows) + ":";
    for (const auto& n : bar.notes) s += " " + std::to_string(n.first);
    return s;
}

// In C major with tonic 60, pitches 60, 64, 62 at rows 0, 6, 8 are steps 0, 2, 1 and read "16: 0 6
// 8 / +2 -1". Counting in scale steps lets a figure moved to another degree match although its
// semitones change.
std::string motifOf(const LeadBar& bar, int tonic, bool minor) {
    std::string s = rhythmOf(bar) + " /";
    for (size_t i = 1; i < bar.notes.size(); ++i) {
        const int step = scaleStep(bar.notes[i].second, tonic, minor) - scaleStep(bar.notes[i - 1].second, tonic, minor);
        // `to_string` writes the minus itself, so only the plus has to be added.
        s += (step >= 0 ? " +" : " ") + std::to_string(step);
    }
    return s;
}

std::set<std::string> readReference(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error(path + ": cannot read the reference lead bars");
    std::set<std::string> out;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        const auto tab = line.find('\t');
        if (tab == std::string::npos) throw std::runtime_error(path + ": a line without a tab: " + line);
        // The track name before the first tab is dropped and equal shapes merge, so the set tells
        // whether a bar occurs, not where or how often.
        out.insert(line.substr(tab + 1));
    }
    return out;
}

// `names` runs parallel to `tracks` and is indexed by the same number. The first pass must cover
// the whole album before the second judges any track, as a figure depends on the tracks after it
// too.
AlbumWriting compareWriting(std::vector<Writing>& tracks, const std::vector<std::string>& names,
                            const std::set<std::string>& reference) {
    AlbumWriting album;
    const size_t n = tracks.size();
    // Which tracks use each window, opening, motif and rhythm.
    std::map<std::string, std::set<size_t>> windows, openings, motifs, rhythms;
    // The maps hold sets of track numbers, so a track that repeats a pattern counts once and the
    // set's size is the number of tracks using it.
    for (size_t t = 0; t < n; ++t) {
        const auto& w = tracks[t];
        // Written as i + 4 <= size because size - 4 would wrap round for fewer than four chords.
        // Five chords give two overlapping windows.
        for (size_t i = 0; i + 4 <= w.chords.size(); ++i)
            windows[w.chords[i] + " " + w.chords[i + 1] + " " + w.chords[i + 2] + " " + w.chords[i + 3]].insert(t);
        for (const auto& o : w.openings) openings[o[0] + " " + o[1] + " " + o[2]].insert(t);
        for (const auto& b : w.bars)
            if (b.notes.size() >= 3) {
                motifs[motifOf(b, w.tonic, w.minor)].insert(t);
                rhythms[rhythmOf(b)].insert(t);
            }
    }
    // Names the users except track `t`; passing the track count, which is no track's number, names
    // them all.
    auto others = [&](const std::set<size_t>& users, size_t t) {
        std::string s;
        for (size_t u : users)
            if (u != t) s += (s.empty() ? "" : ", ") + names[u];
        return s;
    };
    for (size_t t = 0; t < n; ++t) {
        auto& w = tracks[t];
        auto miss = [&](const std::string& what) { w.floorsMissed.push_back(what); };
        // With no reference the share stays at -1, which the table shows as a dash.
        if (!reference.empty()) {
            int fresh = 0;
            for (const auto& b : w.bars) fresh += reference.count(barShape(b)) == 0;
            w.newShare = w.bars.empty() ? 0 : static_cast<double>(fresh) / static_cast<double>(w.bars.size());
            if (w.newShare < 0.5) miss("only " + percent(w.newShare) + " of the lead bars are new");
        }
        for (const auto& [window, users] : windows) {
            if (!users.count(t) || users.size() < 2) continue;
            ++w.sharedWindows;
            // The user count includes this track, so a window shared with one other is merely
            // counted, and the floor is missed from two others on.
            if (users.size() >= 3) {
                ++w.crowdedWindows;
                miss("the chords " + window + " also in " + others(users, t));
            }
        }
        for (const auto& [opening, users] : openings) {
            // Stricter than for windows: one other track with the same opening already misses the
            // floor, and the same goes for motifs below.
            if (!users.count(t) || users.size() < 2) continue;
            ++w.sharedOpenings;
            miss("a section opens on " + opening + " as in " + others(users, t));
        }
        for (const auto& [motif, users] : motifs) {
            if (!users.count(t) || users.size() < 2) continue;
            ++w.sharedMotifs;
            miss("the lead motif " + motif + " also in " + others(users, t));
        }
        int full = 0, common = 0;
        for (const auto& b : w.bars)
            if (b.notes.size() >= 3) {
                ++full;
                // The key was entered in the first pass under the same three-note condition, so
                // this lookup adds nothing and the count includes this track.
                common += rhythms[rhythmOf(b)].size() >= 3;
            }
        w.commonRhythms = full ? static_cast<double>(common) / full : 0;
        if (w.commonRhythms > 0.25) miss(percent(w.commonRhythms) + " of the lead bars in a rhythm three or more tracks use");
        if (w.quickNotes < 0.10) miss("only " + percent(w.quickNotes) + " of the lead notes short or ornamented");
        if (w.halfSwungRows > 0) miss(std::to_string(w.halfSwungRows) + " rows swing only some of their notes");
        // Two in a hundred may stay straight: of 220 onsets the limit is 4.4, so 4 pass and 5
        // miss. Speed swing leaves the straight count at 0 and cannot miss here.
        if (w.swing && w.swungOnsets > 0 && w.straightOnsets > 0.02 * w.swungOnsets)
            miss(std::to_string(w.straightOnsets) + " of " + std::to_string(w.swungOnsets) + " onsets on swung rows left straight");
    }
    // The album's own floor is looser than the per-track share: a rhythm is common from three
    // tracks but a problem here from four.
    for (const auto& [rhythm, users] : rhythms)
        if (users.size() > 3) album.problems.push_back("the lead bar rhythm " + rhythm + " is in " + std::to_string(users.size()) + " tracks: " + others(users, n));

    int onBlock = 0, gaps = 0, gapsOfEight = 0;
    for (const auto& w : tracks) {
        for (size_t i = 0; i < w.crashes.size(); ++i) {
            ++album.crashes;
            // Bars count from 0 in each track, so bars 0, 8, 16 and so on begin a block, and the
            // crash must fall on the bar's first row.
            onBlock += w.crashes[i].first % 8 == 0 && w.crashes[i].second == 0;
            // Gaps are measured inside one track, so its first crash closes none.
            if (i == 0) continue;
            ++gaps;
            // The row in the bar must agree too: from bar 4 row 0 to bar 12 row 0 is a gap of
            // eight, to bar 12 row 8 is not.
            gapsOfEight += w.crashes[i].first - w.crashes[i - 1].first == 8 && w.crashes[i].second == w.crashes[i - 1].second;
        }
    }
    album.crashesOnBlock = album.crashes ? static_cast<double>(onBlock) / album.crashes : 0;
    album.gapsOfEight = gaps ? static_cast<double>(gapsOfEight) / gaps : 0;
    if (album.crashesOnBlock > 0.6) album.problems.push_back(percent(album.crashesOnBlock) + " of the crashes on bar 0 of an 8-bar block");
    if (album.gapsOfEight > 0.6) album.problems.push_back(percent(album.gapsOfEight) + " of the crash-to-crash gaps exactly 8 bars");
    return album;
}

// Column titles are spaced by hand to the field widths in `writingRow`; change the two together.
std::string writingHeader() {
    return "track                 lead  new  4ch  wide open motif  rhy quick crash swing straight half";
}

std::string writingRow(const std::string& name, const Writing& w) {
    char line[256];
    char fresh[8] = "   -";
    if (w.newShare >= 0) std::snprintf(fresh, sizeof fresh, "%3.0f%%", 100 * w.newShare);
    char swing[48] = "    -";
    // One letter and three counts fill the swing, straight and half columns; a straight track
    // shows a single dash for them.
    if (w.swing) std::snprintf(swing, sizeof swing, "%c %4d %4d %4d", w.swing, w.swungOnsets, w.straightOnsets, w.halfSwungRows);
    // The name is padded to 20 characters but not cut, so a longer one pushes its columns to the
    // right; `snprintf` limits the whole line to the buffer.
    std::snprintf(line, sizeof line, "%-20s  %4zu %s %4d %5d %4d %5d %3.0f%% %4.0f%% %5zu %s", name.c_str(), w.lead.size(), fresh,
                  w.sharedWindows, w.crowdedWindows, w.sharedOpenings, w.sharedMotifs, 100 * w.commonRhythms, 100 * w.quickNotes,
                  w.crashes.size(), swing);
    return line;
}

}  // namespace albumcheck
