/*
 * Turns short text notations into score data: ornament tokens become notes and effect commands on
 * a channel, and chord words with lengths become a progression. Both parsers split their text by
 * hand and share the same number reader, which throws std::invalid_argument naming the offending
 * token. Ornaments are written as they are parsed, so a bad token leaves the earlier ones in the
 * song.
 */
#include "phrasing.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace phrasing {
namespace {

[[noreturn]] void fail(const std::string& what) { throw std::invalid_argument("phrasing: " + what); }

// Takes unsigned digits only, so a minus sign fails, and hex digits must be upper case: "3C" reads
// as 60 in base 16, while "3c" throws.
int number(std::string_view s, int base, const std::string& where) {
    if (s.empty()) fail(where + ": number expected");
    int v = 0;
    for (char c : s) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            fail(where + ": bad number '" + std::string(s) + "'");
        v = v * base + d;
    }
    return v;
}

// "Eb6", "F#5": the module's octave numbering, C5 being note 60.
int pitch(std::string_view s, const std::string& where) {
    static constexpr int letters[] = {9, 11, 0, 2, 4, 5, 7};  // A..G
    if (s.empty() || s[0] < 'A' || s[0] > 'G') fail(where + ": pitch expected");
    int pc = letters[s[0] - 'A'];
    size_t i = 1;
    // Accidentals add up and may cross the octave, which stays with the letter: "Eb6" is 6 * 12 +
    // 4 - 1 = 75 and "Cb5" is 59.
    for (; i < s.size() && (s[i] == '#' || s[i] == 'b'); ++i) pc += s[i] == '#' ? 1 : -1;
    return number(s.substr(i), 10, where) * 12 + pc;
}

}  // namespace

void grace(score::Song& song, int channel, int row, int pitch, const score::Voice& voice, int ticks) {
    if (ticks < 1 || ticks > 5) fail("a grace note lasts 1 to 5 ticks");
    if (row < 1) fail("a grace note needs a row before its note");
    song.note(channel, row - 1, pitch, voice, voice.volume * 80 / 100);
    // The delay counts from the start of a six-tick row, so 2 ticks of grace give 0xD4: the note
    // waits four ticks and sounds for the last two.
    song.command(channel, row - 1, 'S', 0xD0 | (6 - ticks));
}

void hold(score::Song& song, int channel, int row, int rows, char letter, int param) {
    for (int r = row; r < row + rows; ++r) song.command(channel, r, letter, param);
}

void ornaments(score::Song& song, int channel, int row, std::string_view text, const score::Voice& voice) {
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ') ++i;
        size_t j = i;
        while (j < text.size() && text[j] != ' ') ++j;
        if (j == i) break;
        const std::string_view token = text.substr(i, j - i);
        const std::string where = "ornament '" + std::string(token) + "'";
        const auto at = token.find('@');
        // The '@' must sit at index 2 or later, leaving room for the kind letter and at least one
        // character of value.
        if (at == std::string_view::npos || at < 2) fail(where + ": expected <kind><value>@<row>");
        std::string_view place = token.substr(at + 1);
        int rows = 1;
        if (const auto colon = place.find(':'); colon != std::string_view::npos) {
            rows = number(place.substr(colon + 1), 10, where);
            place = place.substr(0, colon);
        }
        // With `row` at 112, "J37@8:4" puts J with 0x37 on rows 120 to 123.
        const int start = row + number(place, 10, where);
        const char kind = token[0];
        const std::string_view value = token.substr(1, at - 1);
        if (kind == 'g')
            grace(song, channel, start, pitch(value, where), voice);
        else if (kind >= 'A' && kind <= 'Z')
            hold(song, channel, start, rows, kind, number(value, 16, where));
        else
            fail(where + ": unknown ornament");
        i = j;
    }
}


score::Progression timed(std::string_view text) {
    std::string symbols;
    std::vector<int> lengths;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '|' || text[i] == '\n')) ++i;
        if (i == text.size()) break;
        size_t end = i;
        while (end < text.size() && text[end] != ' ' && text[end] != '|' && text[end] != '\n') ++end;
        const std::string_view word = text.substr(i, end - i);
        const size_t colon = word.find(':');
        if (colon == std::string_view::npos) fail("chord '" + std::string(word) + "' has no length");
        symbols += std::string(word.substr(0, colon)) + " ";
        lengths.push_back(number(word.substr(colon + 1), 10, "chord '" + std::string(word) + "'"));
        if (lengths.back() < 1) fail("chord '" + std::string(word) + "' has no length");
        i = end;
    }
    // Each chord first gets a nominal single row; the loop then replaces the starts with running
    // sums. "D:14 F#m9:18" starts its chords at rows 0 and 14, and the total is 32.
    score::Progression p(symbols, 1);
    int row = 0;
    for (size_t k = 0; k < p.chords.size(); ++k) {
        p.chords[k].row = row;
        row += lengths[k];
    }
    p.rows = row;
    return p;
}

}  // namespace phrasing
