#pragma once
// How a track is written, read from its module with the bar lines and chords its score records:
// the lead line note by note and bar by bar, the chord changes and where sections open, the
// crashes and the swing; and what the tracks of an album have in common.
//
// The lead is the instrument named "... lead"; it plays on the channels carrying at least half
// as much of its volume as the one carrying the most (an echo of the lead plays it quieter). Bars come from the score,
// so a change of metre moves them; the module's highlight only gives the rows of a beat.
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "score.h"
#include "track_character.h"

namespace albumcheck {

struct LeadNote {
    int row = 0;              // from the song's start
    int rows = 0;             // to the next note, release or cut on the lead's channel
    int pitch = 0;
    bool ornament = false;    // a slide, arpeggio, retrigger, or a note delay that is not swing
    double start = 0;         // seconds, note delay included
    double seconds = 0;
};

// One bar of the lead: its length in rows and its onsets (row inside the bar, pitch).
struct LeadBar {
    int rows = 0;
    std::vector<std::pair<int, int>> notes;
};

struct Writing {
    int tonic = 0;
    bool minor = false;
    std::vector<int> leadChannels;
    std::vector<LeadNote> lead;
    std::vector<LeadBar> bars;                      // the bars in which the lead strikes a note
    std::vector<std::string> chords;                // the chord changes in order, as scale degrees
    std::vector<int> chordRows;                     // the row of each change
    std::vector<bool> chordOnBarLine;               // each change: on a bar's first row
    std::vector<std::vector<std::string>> openings; // each section's first three chords
    std::vector<std::pair<int, int>> crashes;       // (bar, row inside the bar), one a row
    char swing = 0;                                 // 'D' note delays, 'A' alternating speeds, 0 straight
    int swungOnsets = 0, straightOnsets = 0;        // onsets on swung rows, and those left on the grid
    int halfSwungRows = 0;                          // swung rows that delay some notes and leave others; a
                                                    // delay off the swung rows is an ornament, not swing

    // Filled by `compareWriting`.
    double newShare = -1;          // lead bars found in no bar of the reference
    int sharedWindows = 0;         // 4-chord windows found in another track
    int crowdedWindows = 0;        // ... in two or more other tracks
    int sharedOpenings = 0;        // section openings found in another track
    int sharedMotifs = 0;          // lead motifs found in another track
    double commonRhythms = 0;      // share of 3+-note lead bars in a rhythm three or more tracks use
    double quickNotes = 0;         // share of lead notes shorter than 2 rows or ornamented
    std::vector<std::string> floorsMissed;
};

// Throws std::runtime_error when the material's bars do not cover the module.
Writing writingOf(const Content& content, const score::Material& material, const std::string& key);

// The lead bar's rhythm and its intervals from the bar's first note: a transposed copy reads the same.
std::string barShape(const LeadBar& bar);
// The bar's onsets: "16: 0 6 8 12".
std::string rhythmOf(const LeadBar& bar);
// Rhythm and scale-step contour in the song's key: "16: 0 6 8 12 / +1 -2 +0".
std::string motifOf(const LeadBar& bar, int tonic, bool minor);

// Reads "<track>\t<bar shape>" lines ('#' starts a comment); throws when the file cannot be read.
std::set<std::string> readReference(const std::string& path);

struct AlbumWriting {
    int crashes = 0;
    double crashesOnBlock = 0;     // share on bar 0 of an 8-bar block
    double gapsOfEight = 0;        // share of crash-to-crash gaps of exactly 8 bars
    std::vector<std::string> problems;
};
// Compares the tracks with each other and with the reference's bars (no newness figure when it
// is empty), and fills each track's shared figures and missed floors.
AlbumWriting compareWriting(std::vector<Writing>& tracks, const std::vector<std::string>& names,
                            const std::set<std::string>& reference);

std::string writingHeader();
std::string writingRow(const std::string& name, const Writing& w);

}  // namespace albumcheck
