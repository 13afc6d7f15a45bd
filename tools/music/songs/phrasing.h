#pragma once
// Phrasing for the scores of the album's second half: the ornaments trackers write into a
// lead's command column, laid over a line already written.
#include <string_view>

#include "../score.h"

namespace phrasing {

// A grace note: `pitch` sounds `ticks` (1..5) ticks before `row`, written on the row before
// and delayed, so the note on `row` starts on time.
void grace(score::Song& song, int channel, int row, int pitch, const score::Voice& voice, int ticks = 2);

// One effect command over a run of rows (arpeggio J, retrigger Q, ...).
void hold(score::Song& song, int channel, int row, int rows, char letter, int param);

// Ornaments laid over a lead line already written, one token a row-range:
//   "J37@8:4"  arpeggio 0x37 from row 8 for 4 rows;  "Q23@20:2" retrigger; "gEb6@16" a grace
//   note before row 16. Rows are relative to `row`.
void ornaments(score::Song& song, int channel, int row, std::string_view text, const score::Voice& voice);

// A progression whose chords last as long as written, in rows: "Amaj9:16 G/B:8 A/C#:8" (a chord
// on beat three), "D:14 F#m9:18" (an anticipation). '|' is a bar line and ignored. Throws on a
// chord without a length.
score::Progression timed(std::string_view text);

}  // namespace phrasing
