#pragma once
// Phrasing for the scores of the album's second half: the swing of alternating row speeds and
// the ornaments trackers write into a lead's command column.
#include <string_view>

#include "../score.h"

namespace phrasing {

// Swings a stretch at the eighth: on `channel` (one whose command column is otherwise free)
// each beat's first half runs `longTicks` a row and its second half 12 - `longTicks`, so every
// note on a beat's third row, on every channel, comes late by the same amount and the beat
// keeps its length. The rows after the stretch run at the song's plain six ticks again.
void swing(score::Song& song, int channel, int row, int rows, int longTicks);

// A grace note: `pitch` sounds `ticks` (1..5) ticks before `row`, written on the row before
// and delayed, so the note on `row` starts on time.
void grace(score::Song& song, int channel, int row, int pitch, const score::Voice& voice, int ticks = 2);

// One effect command over a run of rows (arpeggio J, retrigger Q, ...).
void hold(score::Song& song, int channel, int row, int rows, char letter, int param);

// Ornaments laid over a lead line already written, one token a row-range:
//   "J37@8:4"  arpeggio 0x37 from row 8 for 4 rows;  "Q23@20:2" retrigger; "gEb6@16" a grace
//   note before row 16. Rows are relative to `row`.
void ornaments(score::Song& song, int channel, int row, std::string_view text, const score::Voice& voice);

}  // namespace phrasing
