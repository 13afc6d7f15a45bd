/*
 * Turns chord symbols, note names and step patterns into a grid of tracker cells, one column a
 * channel, and cuts that grid into the patterns of a module. The note writers address cells by
 * absolute row, so a channel has to exist before it is written to. echo, swing and dynamics rework
 * cells that are already there and so come after the notes. Alongside the notes, melodies and
 * harmonies are recorded relative to the tonic in material_; finish sorts that record and shared
 * compares two of them. Bad input throws std::invalid_argument.
 */
#include "score.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <sstream>
#include <stdexcept>

namespace score {
namespace {

constexpr int speed = 6;   // ticks a row in every song: 4 rows a beat make the tempo the BPM

[[noreturn]] void fail(const std::string& what) { throw std::invalid_argument(what); }

// The remainder of a negative number is negative in C++, so 12 is added and reduced again: -1
// gives 11.
int mod12(int v) { return ((v % 12) + 12) % 12; }

// Consumes the letter and its accidentals from the front of `s`, leaving the rest for the caller
// to parse. The result is not reduced to 0..11: "Cb" gives -1 and "B#" gives 12, which notePitch
// needs to land in the right octave.
int pitchClass(std::string_view& s) {
    if (s.empty()) fail("score: missing pitch letter");
    static constexpr int letters[] = {9, 11, 0, 2, 4, 5, 7};  // A..G
    const char l = s[0];
    if (l < 'A' || l > 'G') fail("score: bad pitch letter in '" + std::string(s) + "'");
    int pc = letters[l - 'A'];
    s.remove_prefix(1);
    while (!s.empty() && (s[0] == '#' || s[0] == 'b')) {
        pc += s[0] == '#' ? 1 : -1;
        s.remove_prefix(1);
    }
    return pc;
}

// Words of a score text; '|' (a bar line) separates words like a space.
std::vector<std::string_view> words(std::string_view text) {
    // isspace is undefined for negative values, hence the cast. The words returned are views into
    // `text`, which must outlive them.
    auto gap = [](char c) { return c == '|' || std::isspace(static_cast<unsigned char>(c)); };
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && gap(text[i])) ++i;
        size_t j = i;
        while (j < text.size() && !gap(text[j])) ++j;
        if (j > i) out.push_back(text.substr(i, j - i));
        i = j;
    }
    return out;
}

// Takes digits only, so a sign is refused like a letter; there is no default for an empty number,
// and callers that want one test for it first.
int parseInt(std::string_view s, const std::string& where) {
    if (s.empty()) fail(where + ": number expected");
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') fail(where + ": bad number '" + std::string(s) + "'");
        v = v * 10 + (c - '0');
    }
    return v;
}

// Notes of the chord's pitch classes from `lowest` upwards, for two octaves and a half.
std::vector<int> chordNotes(const Chord& chord, int lowest) {
    std::vector<int> out;
    for (int n = lowest; n < lowest + 30; ++n)
        for (int t : chord.tones)
            if (mod12(chord.root + t) == mod12(n)) {
                // The break adds a note once even if two chord tones share its pitch class. The
                // list comes out ascending, which arpeggio and chords rely on when they index it.
                out.push_back(n);
                break;
            }
    return out;
}

// The result lies in lowest..lowest + 11: pitch class 0 above 28 gives 28 + 8 = 36.
int placeAbove(int pc, int lowest) { return lowest + mod12(pc - lowest); }

// The tonic named by the "Key: " line of a song's text ("Key: E flat major, ...").
int tonicOf(const std::string& about) {
    const auto at = about.find("Key: ");
    if (at == std::string::npos) fail("score: the song's text has no 'Key: ' line");
    std::string_view rest = std::string_view(about).substr(at + 5);
    // pitchClass takes just the letter and any '#' or 'b', so the spelled-out accidental is still
    // at the front of `rest`: "E flat" reads 4, then becomes 3.
    int pc = pitchClass(rest);
    if (rest.starts_with(" flat")) --pc;
    if (rest.starts_with(" sharp")) ++pc;
    return mod12(pc);
}

// A chord as a step from the tonic and the kind of its triad: "9m" is the minor chord on the
// sixth degree of a major key.
std::string degree(const Chord& c, int tonic) {
    auto has = [&](int t) { return std::find(c.tones.begin(), c.tones.end(), t) != c.tones.end(); };
    // Sevenths, ninths and the like are dropped, so C7 and Cmaj7 compare as equal. 's' stands for
    // a chord with neither third, such as sus4 or the bare fifth; 'o' also covers m7b5.
    const char* kind = has(4) ? "" : has(3) ? (has(6) ? "o" : "m") : "s";
    return std::to_string(mod12(c.root - tonic)) + kind;
}

// Adds the bass as a step from the tonic when it differs from the root: C/E in C major is "0/4".
std::string degreeOverBass(const Chord& c, int tonic) {
    return degree(c, tonic) + (c.bass != c.root ? "/" + std::to_string(mod12(c.bass - tonic)) : "");
}

}  // namespace

// Root first, then the quality up to a slash, then the bass: "Am7/G" has root 9, tones 0 3 7 10
// and bass 7. Without a slash the bass is the root.
Chord parseChord(std::string_view symbol) {
    const std::string whole(symbol);
    Chord c;
    c.root = mod12(pitchClass(symbol));
    std::string_view quality = symbol;
    std::string_view slash;
    const bool slashed = symbol.find('/') != std::string_view::npos;
    if (slashed) {
        const auto p = symbol.find('/');
        quality = symbol.substr(0, p);
        slash = symbol.substr(p + 1);
    }
    // Tones are semitones above the root. The order matters, since bass picks the third, fifth and
    // seventh by index 1, 2 and 3. std::less<> allows the lookup by string_view without building a
    // string.
    static const std::map<std::string, std::vector<int>, std::less<>> qualities = {
        {"", {0, 4, 7}},          {"m", {0, 3, 7}},         {"7", {0, 4, 7, 10}},
        {"maj7", {0, 4, 7, 11}},  {"m7", {0, 3, 7, 10}},    {"sus4", {0, 5, 7}},
        {"sus2", {0, 2, 7}},      {"dim", {0, 3, 6}},       {"add9", {0, 4, 7, 14}},
        {"madd9", {0, 3, 7, 14}}, {"6", {0, 4, 7, 9}},      {"m6", {0, 3, 7, 9}},
        {"9", {0, 4, 7, 10, 14}}, {"m9", {0, 3, 7, 10, 14}}, {"maj9", {0, 4, 7, 11, 14}},
        {"7sus4", {0, 5, 7, 10}}, {"5", {0, 7}},            {"m7b5", {0, 3, 6, 10}},
    };
    const auto q = qualities.find(quality);
    if (q == qualities.end()) fail("score: unknown chord '" + whole + "'");
    c.tones = q->second;
    c.bass = c.root;
    if (slashed) {
        c.bass = mod12(pitchClass(slash));
        // pitchClass has consumed the bass note, so whatever is left, an octave number for
        // instance, is an error.
        if (!slash.empty()) fail("score: bad slash bass in '" + whole + "'");
    }
    return c;
}

// Each word is one bar, and commas divide it evenly. The division rounds down and the last chord
// keeps the remainder: "C,F,G" in 16 rows starts chords at 0, 5 and 10, the last lasting 6 rows.
Progression::Progression(std::string_view text, int rowsPerBar) {
    int row = 0;
    for (auto bar : words(text)) {
        std::vector<std::string_view> parts;
        size_t start = 0;
        // Running one step past the end closes the last part without a comma after it.
        for (size_t i = 0; i <= bar.size(); ++i)
            if (i == bar.size() || bar[i] == ',') {
                parts.push_back(bar.substr(start, i - start));
                start = i + 1;
            }
        const int each = rowsPerBar / static_cast<int>(parts.size());
        for (size_t i = 0; i < parts.size(); ++i) chords.push_back({row + static_cast<int>(i) * each, parseChord(parts[i])});
        row += rowsPerBar;
    }
    if (chords.empty()) fail("score: empty progression");
    rows = row;
}

// Rows past the end wrap round, so a progression loops. The chords are in row order, so the last
// one starting at or before the row is the one sounding. The reference points into this object,
// and chords() compares such addresses to detect a change.
const Chord& Progression::at(int row) const {
    const int r = row % rows;
    const ChordAt* found = &chords.front();
    for (const auto& c : chords)
        if (c.row <= r) found = &c;
    return found->chord;
}

// The next chord to start strictly after this row; behind the last one it wraps to the first, as
// the loop does.
const Chord& Progression::after(int row) const {
    const int r = row % rows;
    for (const auto& c : chords)
        if (c.row > r) return c.chord;
    return chords.front().chord;
}

// tonic_ is read from about_, not from the moved-from parameter, so about_ must be declared before
// tonic_ in the class: members initialise in declaration order.
Song::Song(std::string title, std::string about, int tempo, int beatsPerBar)
    : title_(std::move(title)), about_(std::move(about)), tempo_(tempo), tonic_(tonicOf(about_)),
      rowsPerBar_(4 * beatsPerBar) {
    material_.tonic = tonic_;
}

// Stored as rows a bar from this row on, until the next entry. finish uses it to list the bar
// starts; the pattern length and the melody motifs stay on rowsPerBar_.
void Song::metre(int row, int beatsPerBar) {
    if (row < 0 || beatsPerBar < 1 || beatsPerBar > 16) fail("score: bad metre");
    metres_[row] = 4 * beatsPerBar;
}

// Records the harmony as played, loops included: the placement keeps each chord's absolute row and
// bass, while `placed` keeps the plain degrees for comparing songs.
void Song::remember(const Progression& progression, int row, int rows) {
    std::vector<std::string> placed;
    Material::Placement placement{row, rows, {}};
    for (int r = 0; r < rows; ++r) {
        const int local = r % progression.rows;
        for (const auto& c : progression.chords)
            if (c.row == local) {
                placed.push_back(degree(c.chord, tonic_));
                placement.chords.emplace_back(row + r, degreeOverBass(c.chord, tonic_));
            }
    }
    material_.harmony.push_back(std::move(placement));
    // Windows of eight successive chords, overlapping by seven: ten chords give three windows.
    // Fewer than eight give none, and writing the condition as i + 8 avoids unsigned underflow
    // there.
    for (size_t i = 0; i + 8 <= placed.size(); ++i) {
        std::string window;
        for (size_t j = i; j < i + 8; ++j) window += (j > i ? " " : "") + placed[j];
        material_.progressions.push_back(window);
    }
}

// A tracker tick lasts 2.5 / tempo seconds, so at tempo 125 there are 50 a second. Each stage
// takes at least one tick, which keeps the node times rising even for a stage of zero seconds.
// Attack 0.1 and decay 0.2 then end at ticks 5 and 15.
it::Envelope Song::adsr(const Shape& s) const {
    const double perSecond = tempo_ / 2.5;
    const int a = std::max(1, static_cast<int>(std::lround(s.attack * perSecond)));
    const int d = a + std::max(1, static_cast<int>(std::lround(s.decay * perSecond)));
    const int r = d + std::max(1, static_cast<int>(std::lround(s.release * perSecond)));
    const int level = std::clamp(static_cast<int>(std::lround(s.sustain * 64)), 0, 64);
    it::Envelope e;
    e.enabled = true;
    e.sustain = true;
    // A sustain loop on a single node holds the level at node 2 until the note is released, after
    // which the envelope runs on to zero.
    e.sustainBegin = e.sustainEnd = 2;
    e.nodes = {{0, 0}, {64, a}, {level, d}, {0, r}};
    return e;
}

// Approximates an exponential fall with straight segments; `seconds` is the time constant, so the
// level is about 24 of 64 at that time, and `length` is where it is cut to zero.
it::Envelope Song::decay(double seconds, double length) const {
    const double perSecond = tempo_ / 2.5;
    it::Envelope e;
    e.enabled = true;
    constexpr int steps = 7;
    int lastTick = -1;
    for (int i = 0; i <= steps; ++i) {
        // The power crowds the nodes towards the start, where the curve bends most. With a length
        // of 2 seconds the second node falls near 0.07 s instead of 0.29 s.
        const double t = length * std::pow(static_cast<double>(i) / steps, 1.7);
        // Short envelopes can round two nodes to the same tick; pushing the later one on keeps the
        // ticks strictly rising.
        const int tick = std::max(lastTick + 1, static_cast<int>(std::lround(t * perSecond)));
        const int value = i == steps ? 0 : static_cast<int>(std::lround(64 * std::exp(-t / seconds)));
        e.nodes.push_back({value, tick});
        lastTick = tick;
    }
    return e;
}

// A straight line between two values; `filter` makes it drive the filter instead of the pitch,
// which is the one difference between sweep and bend.
it::Envelope Song::ramp(int from, int to, double seconds, bool filter) const {
    it::Envelope e;
    e.enabled = true;
    e.filter = filter;
    const int ticks = std::max(1, static_cast<int>(std::lround(seconds * tempo_ / 2.5)));
    e.nodes = {{from, 0}, {to, ticks}};
    return e;
}

it::Envelope Song::contour(const std::vector<Point>& points) const {
    // An IT envelope holds at most 25 nodes.
    if (points.size() < 2 || points.size() > 25) fail("score: a contour has 2 to 25 points");
    it::Envelope e;
    e.enabled = true;
    e.filter = true;
    int lastTick = -1;
    for (const auto& p : points) {
        if (p.value < -32 || p.value > 32) fail("score: contour value out of range");
        // Points that round to the same tick, or go back in time, are moved to one tick after
        // their predecessor.
        const int tick = std::max(lastTick + 1, static_cast<int>(std::lround(p.seconds * tempo_ / 2.5)));
        if (lastTick < 0 && tick != 0) fail("score: a contour starts at 0 seconds");
        e.nodes.push_back({p.value, tick});
        lastTick = tick;
    }
    return e;
}

it::Envelope Song::sweep(int from, int to, double seconds) const { return ramp(from, to, seconds, true); }

it::Envelope Song::bend(int from, int to, double seconds) const { return ramp(from, to, seconds, false); }

// One cycle is centre, +depth, centre, -depth, centre, looped over its five nodes. It starts and
// ends at the centre, so the loop has no jump.
it::Envelope Song::sway(int depth, double seconds) const {
    if (depth < 0 || depth > 32) fail("score: pan sway depth out of range");
    // Rounding the quarter rather than the whole keeps the four parts equal: 3 seconds at tempo
    // 120 are 144 ticks, 36 a quarter.
    const int quarter = std::max(1, static_cast<int>(std::lround(seconds * tempo_ / 2.5 / 4)));
    it::Envelope e;
    e.enabled = true;
    e.loop = true;
    e.loopBegin = 0;
    e.loopEnd = 4;
    e.nodes = {{0, 0}, {depth, quarter}, {0, 2 * quarter}, {-depth, 3 * quarter}, {0, 4 * quarter}};
    return e;
}

// Returns the instrument's number counted from 1, the form that sharesSamplesOf and the cells'
// instrument field use.
int Song::instrument(InstrumentSpec spec) {
    it::Instrument ins;
    ins.name = spec.name;
    ins.newNoteAction = spec.newNoteAction;
    ins.fadeOut = spec.fadeOut;
    ins.volume = spec.volume;
    ins.panning = spec.panning;
    ins.pitch = spec.pitch;
    ins.filterCutoff = spec.filterCutoff;
    ins.filterResonance = spec.filterResonance;
    ins.randomVolume = spec.randomVolume;
    ins.randomPan = spec.randomPan;
    ins.pitchPanSeparation = spec.pitchPanSeparation;
    ins.globalVolume = spec.globalVolume;
    // A sharing instrument copies the keyboard map of one added earlier and adds no samples. It
    // returns before the sample volume and vibrato are applied, so those settings in its spec have
    // no effect here.
    if (spec.sharesSamplesOf > 0) {
        if (spec.sharesSamplesOf > static_cast<int>(instruments_.size())) fail("score: shares the samples of a missing instrument");
        ins.keyboard = instruments_[static_cast<size_t>(spec.sharesSamplesOf) - 1].keyboard;
        instruments_.push_back(std::move(ins));
        return static_cast<int>(instruments_.size());
    }
    if (spec.sound.samples.empty()) fail("score: instrument '" + spec.name + "' has no sound");
    // Taken before the samples are appended: the sound's own sample indices count from 0, and this
    // offset plus 1 makes them module-wide sample numbers.
    const int base = static_cast<int>(samples_.size());
    for (auto s : spec.sound.samples) {
        s.globalVolume = spec.sampleVolume;
        s.vibratoSpeed = spec.vibratoSpeed;
        s.vibratoDepth = spec.vibratoDepth;
        s.vibratoRate = spec.vibratoRate;
        s.vibratoType = spec.vibratoType;
        samples_.push_back(std::move(s));
    }
    // Each key plays its own note number, so the map chooses the sample without transposing.
    for (int n = 0; n < 120; ++n)
        ins.keyboard[static_cast<size_t>(n)] = {static_cast<std::uint8_t>(n),
                                                static_cast<std::uint8_t>(base + spec.sound.sampleForNote[static_cast<size_t>(n)] + 1)};
    instruments_.push_back(std::move(ins));
    return static_cast<int>(instruments_.size());
}

// pans_ and grid_ grow together, because build matches them by index. The channel number returned
// counts from 0.
int Song::channel(int pan) {
    if (pan < 0 || pan > 64) fail("score: channel pan out of range");
    pans_.push_back(pan);
    grid_.emplace_back();
    return static_cast<int>(grid_.size()) - 1;
}

// Grows the column on demand, for reads as well as writes. Growing may move the cells, so a
// reference obtained here must not be used after a later call that lengthens the same column.
it::Cell& Song::cell(int channel, int row) {
    if (channel < 0 || channel >= static_cast<int>(grid_.size())) fail("score: no such channel");
    if (row < 0) fail("score: row before the start");
    auto& col = grid_[static_cast<size_t>(channel)];
    if (static_cast<int>(col.size()) <= row) col.resize(static_cast<size_t>(row) + 1);
    return col[static_cast<size_t>(row)];
}

void Song::writeVolume(it::Cell& c, int volume) const { c.volume = std::clamp(volume, 0, 64); }

// Transposition is applied before the range check. A negative volume means the voice's own. A
// command already in the cell is left alone, so commands for the note are normally written after
// it.
void Song::note(int channel, int row, int n, const Voice& voice, int volume) {
    n += voice.transpose;
    if (n < 0 || n > 119) fail("score: note out of range");
    auto& c = cell(channel, row);
    c.note = n;
    c.instrument = voice.instrument;
    writeVolume(c, volume < 0 ? voice.volume : volume);
}

// Clears the cell first, so a volume or command written there earlier is lost.
void Song::release(int channel, int row) {
    auto& c = cell(channel, row);
    c = {};
    c.note = it::noteOff;
}

// Commands are stored as numbers from A = 1. Parameter 0 is refused because many IT commands take
// it to mean the previous parameter. A cell has one command, and this call replaces it.
void Song::command(int channel, int row, char letter, int param) {
    if (letter < 'A' || letter > 'Z' || param <= 0 || param > 255) fail("score: bad command");
    auto& c = cell(channel, row);
    c.command = letter - 64;
    c.param = param;
}

// Puts the short note in the row before its main note, delayed by half a row: SD3 starts it on
// tick 3 of 6. The vibrato or note-off of the previous note may be overwritten there, but another
// note or command may not.
void Song::grace(int channel, int row, int pitch, const Voice& voice, int volume) {
    if (row < 1) fail("score: a grace note needs a row before its note");
    auto& c = cell(channel, row - 1);
    const bool vibrato = c.command == 'H' - 64;
    if ((c.note >= 0 && c.note != it::noteOff) || (c.command != 0 && !vibrato))
        fail("score: no room for a grace note before row " + std::to_string(row));
    c = {};
    note(channel, row - 1, pitch, voice, volume);
    command(channel, row - 1, 'S', 0xD0 | (speed / 2));
}

// Writes the target pitch with G commands and no instrument or volume, so the sounding note moves
// without being struck again. `from` sets just the speed; like `pitch`, it is given before
// transposition.
void Song::slideTo(int channel, int row, int pitch, int from, const Voice& voice, int rows) {
    auto& c = cell(channel, row);
    c = {};
    c.note = pitch + voice.transpose;
    if (c.note < 0 || c.note > 119) fail("score: note out of range");
    // 16 steps a semitone; a slide of no rows arrives at once.
    const int semis = std::max(1, std::abs(pitch - from));
    // A slide does not move on a row's first tick, which leaves speed - 1 of them. The division
    // rounds up so the target is reached in time: 4 semitones in 2 rows need 64 steps over 10
    // ticks, so 7 a tick.
    const int param = rows <= 0 ? 0xFF : std::clamp((16 * semis + rows * (speed - 1) - 1) / (rows * (speed - 1)), 1, 255);
    for (int r = 0; r < std::max(1, rows); ++r) command(channel, row + r, 'G', param);
}

namespace {

// One melody token taken apart: [grace'][~ / \]pitch[!?][:rows][modifiers].
struct Token {
    std::string_view pitch;     // "r", "-", "x" or a note name
    std::string_view grace;     // a note name, or empty
    char approach = 0;          // '~' glide, '/' or '\\' slide in, 0 struck
    char accent = 0;            // '!', '?' or 0
    int rows = 0;               // 0: the current length
    int delay = 0;              // note delay in ticks
    char ornament = 0;          // 't' trill, 'w' mordent, or 0
    int interval = 2;           // of the trill or mordent
    char effect = 0;            // 'J' or 'Q' held over the note, or 0
    int param = 0;
};

int hexDigit(char c, const std::string& where) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    fail(where + ": hex digit expected");
}

// Reads the parts in a fixed order. "F#5'G5!:6w1" becomes grace F#5, pitch G5, accent '!', 6 rows
// and a mordent of 1 semitone. The views in the result point into the word.
Token parseToken(std::string_view t, const std::string& where) {
    Token k;
    if (const auto q = t.find('\''); q != std::string_view::npos) {
        k.grace = t.substr(0, q);
        t.remove_prefix(q + 1);
        if (k.grace.empty()) fail(where + ": empty grace note");
    }
    if (!t.empty() && (t[0] == '~' || t[0] == '/' || t[0] == '\\')) {
        k.approach = t[0];
        t.remove_prefix(1);
    }
    size_t i = 0;
    if (!t.empty() && (t[0] == 'r' || t[0] == '-' || t[0] == 'x')) {
        i = 1;
    } else {
        // A 'b' counts as a flat only after the first character. The scan accepts loose spellings;
        // notePitch is what checks the letter and the octave.
        while (i < t.size() && (std::isupper(static_cast<unsigned char>(t[i])) || t[i] == '#' || (i > 0 && t[i] == 'b') ||
                                std::isdigit(static_cast<unsigned char>(t[i]))))
            ++i;
    }
    k.pitch = t.substr(0, i);
    if (k.pitch.empty()) fail(where + ": no pitch");
    if (i < t.size() && (t[i] == '!' || t[i] == '?')) k.accent = t[i++];
    auto number = [&] {
        const size_t from = i;
        while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i;
        return t.substr(from, i - from);
    };
    if (i < t.size() && t[i] == ':') {
        ++i;
        k.rows = parseInt(number(), where);
        if (k.rows <= 0) fail(where + ": length must be positive");
    }
    while (i < t.size()) {
        const char m = t[i++];
        if (m == '@') {
            k.delay = parseInt(number(), where);
            if (k.delay < 1 || k.delay >= speed) fail(where + ": note delay must be 1 to 5 ticks");
        } else if (m == 't' || m == 'w') {
            k.ornament = m;
            const auto n = number();
            // A bare 't' or 'w' means a whole tone; number() returns an empty view when no digit
            // follows.
            k.interval = n.empty() ? 2 : parseInt(n, where);
            if (k.interval < 1 || k.interval > 4) fail(where + ": ornament interval must be 1 to 4 semitones");
        } else if (m == 'j' || m == 'q') {
            if (i + 2 > t.size()) fail(where + ": two hex digits expected");
            k.effect = m == 'j' ? 'J' : 'Q';
            k.param = hexDigit(t[i], where) * 16 + hexDigit(t[i + 1], where);
            i += 2;
            if (k.param == 0) fail(where + ": effect parameter must not be 0");
        } else {
            fail(where + ": unknown modifier '" + std::string(1, m) + "'");
        }
    }
    // Rests and holds start no note, so nothing could carry these marks.
    const bool plain = k.pitch == "r" || k.pitch == "-";
    if (plain && (k.approach || k.accent || !k.grace.empty() || k.delay || k.ornament || k.effect))
        fail(where + ": a rest or hold takes no ornament");
    // The delay is itself a command, and a glide or held effect needs the same command field on
    // the same row.
    if (k.delay && (k.approach == '~' || k.effect)) fail(where + ": a delayed note cannot also glide or carry an effect");
    if (k.ornament && k.effect) fail(where + ": one ornament a note");
    // A slide-in places its own short note in the row before, where the written grace note would
    // go.
    if ((k.approach == '/' || k.approach == '\\') && !k.grace.empty()) fail(where + ": a slide-in already has its grace note");
    return k;
}

// Octaves start at C: "A5" is 5 * 12 + 9 = 69. "Cb5" is 60 - 1 = 59, one below C5.
int notePitch(std::string_view name, const std::string& where) {
    const int pc = pitchClass(name);
    return parseInt(name, where) * 12 + pc;
}

}  // namespace

// Walks the tokens, advancing `row` by each one's length. A length stays in force for the tokens
// after it, rests and holds included, until another is given.
void Song::melody(int channel, int row, std::string_view text, const Voice& voice) {
    int length = 4;
    int last = -1;   // last pitch, before transposition
    // Notes of the bar being read, as (row in the bar, pitch), for the song's material.
    int motifBar = -1;
    std::vector<std::pair<int, int>> motif;
    // Stores a bar of three or more notes as row:interval pairs, the first pitch relative to the
    // tonic and the others to the note before. C E G on rows 0, 4 and 8 in C major is "0:0 4:4 8:3
    // ", the same as D F# A in D.
    auto closeMotif = [&] {
        if (motif.size() >= 3) {
            std::string m;
            for (size_t i = 0; i < motif.size(); ++i)
                m += std::to_string(motif[i].first) + ":" +
                     std::to_string(i == 0 ? mod12(motif[0].second - tonic_) : motif[i].second - motif[i - 1].second) + " ";
            material_.motifs.push_back(m);
        }
        motif.clear();
    };
    for (auto word : words(text)) {
        const std::string where = "melody token '" + std::string(word) + "'";
        const Token k = parseToken(word, where);
        const int rows = k.rows > 0 ? k.rows : length;
        length = rows;
        // `last` survives a rest, so a following 'x' repeats the pitch from before it.
        if (k.pitch == "r") {
            release(channel, row);
        } else if (k.pitch == "-") {
            // A hold writes nothing; the row just moves on and the note keeps ringing.
            if (last < 0) fail(where + ": nothing to hold");
        } else {
            int volume = voice.volume;
            // A voice at 40 goes to 46 + 2 = 48 for '!' and to 24 for '?'. The ceiling is 64, the
            // loudest volume a cell holds.
            if (k.accent == '!') volume = std::min(64, voice.volume * 115 / 100 + 2);
            if (k.accent == '?') volume = voice.volume * 60 / 100;
            int pitch;
            if (k.pitch == "x") {
                if (last < 0) fail(where + ": nothing to repeat");
                pitch = last;
            } else {
                pitch = notePitch(k.pitch, where);
            }
            if (!k.grace.empty()) grace(channel, row, notePitch(k.grace, where), voice, volume * 3 / 4);
            if (k.approach == '~') {
                if (last < 0) fail(where + ": nothing to glide from");
                // Cutting the glide to the note's length stops its commands from spilling into the
                // next token's rows.
                slideTo(channel, row, pitch, last, voice, std::min(voice.glideRows, rows));
            } else if (k.approach) {
                // '/' comes from two semitones below and '\\' from two above: grace strikes that
                // pitch just before the beat, and the one-row slide carries it to the note.
                const int from = pitch + (k.approach == '/' ? -2 : 2);
                grace(channel, row, from, voice, volume);
                slideTo(channel, row, pitch, from, voice, 1);
            } else {
                note(channel, row, pitch, voice, volume);
                if (k.delay) command(channel, row, 'S', 0xD0 | k.delay);
            }
            if (k.ornament == 'w' && rows < 3) fail(where + ": a mordent needs three rows");
            // Instant slides on successive rows: odd rows go to the upper note and even rows back
            // to the main one, so a trill of five rows ends on the main note.
            if (k.ornament == 't')
                for (int r = 1; r < rows; ++r) slideTo(channel, row + r, r % 2 ? pitch + k.interval : pitch, pitch, voice, 0);
            if (k.ornament == 'w') {
                // One row on the lower neighbour and one back, which with the struck row makes the
                // three rows demanded above.
                slideTo(channel, row + 1, pitch - k.interval, pitch, voice, 0);
                slideTo(channel, row + 2, pitch, pitch, voice, 0);
            }
            // The effect works only in rows that name it, so it is repeated for the whole length.
            if (k.effect)
                for (int r = 0; r < rows; ++r) command(channel, row + r, k.effect, k.param);
            // Bars are counted from the start of the song, not from the start of this text. A note
            // in a new bar closes the previous motif.
            if (row / rowsPerBar_ != motifBar) {
                closeMotif();
                motifBar = row / rowsPerBar_;
            }
            motif.push_back({row % rowsPerBar_, pitch});
            // These notes already use the command field that vibrato needs. A '~' glide is not in
            // the list: its vibrato starts once the glide rows are over.
            const bool busy = k.ornament || k.effect || k.approach == '/' || k.approach == '\\';
            if (voice.vibrato > 0 && rows >= voice.vibratoMinRows && !busy)
                for (int r = std::max(voice.vibratoDelay, k.approach == '~' ? voice.glideRows : 0); r < rows; ++r)
                    command(channel, row + r, 'H', voice.vibrato);
            last = pitch;
        }
        row += rows;
    }
    // Nothing follows the last bar to close it, so it is done here.
    closeMotif();
}

// Varies the row length while keeping the tempo: {7, 5} averages 6, so a beat of four rows still
// takes 24 ticks.
void Song::shuffle(int row, int rows, const std::vector<int>& ticks) {
    if (ticks.empty()) fail("score: a shuffle needs row lengths");
    int sum = 0;
    for (int t : ticks) {
        if (t < 1 || t > 31) fail("score: a row lasts 1 to 31 ticks");
        sum += t;
    }
    if (sum != speed * static_cast<int>(ticks.size())) fail("score: a shuffle's row lengths must average 6 ticks");
    // The speed commands get a channel of their own, made on first use, so they do not compete for
    // the notes' command fields.
    if (control_ < 0) control_ = channel(32);
    for (int r = 0; r < rows; ++r) command(control_, row + r, 'A', ticks[static_cast<size_t>(r) % ticks.size()]);
    // Without this the last row length would stay in force for the rest of the song.
    command(control_, row + rows, 'A', speed);
}

// Repeats the pattern over the rows. '.' leaves the cell alone, so the previous note rings on; '-'
// releases it. Other symbols go to `step` with the row counted from the start of the passage, as
// Progression::at expects.
template <typename Step>
void Song::steps(int channel, int row, int rows, std::string_view pattern, Step step) {
    if (pattern.empty()) fail("score: empty pattern");
    for (int r = 0; r < rows; ++r) {
        const char p = pattern[static_cast<size_t>(r) % pattern.size()];
        if (p == '.') continue;
        if (p == '-')
            release(channel, row + r);
        else
            step(r, p);
    }
}

void Song::bass(int channel, int row, int rows, const Progression& chords, std::string_view pattern,
                const Voice& voice, int lowestRoot) {
    remember(chords, row, rows);
    int lastNote = -1;
    steps(channel, row, rows, pattern, [&](int r, char p) {
        const Chord& chord = chords.at(r);
        const int bassNote = placeAbove(chord.bass, lowestRoot);
        const int rootNote = placeAbove(chord.root, lowestRoot);
        // Falls back when the chord has too few tones: '7' on a plain triad gives the octave. The
        // tone is taken by position, so on a sixth chord '7' gives the sixth.
        auto tone = [&](size_t i, int otherwise) {
            return i < chord.tones.size() ? rootNote + chord.tones[i] : rootNote + otherwise;
        };
        int n;
        bool ghost = false;
        switch (p) {
        // A lower-case letter plays the same note as its capital, at 65 percent of the voice's
        // volume.
        case 'r': ghost = true; [[fallthrough]];
        case 'R': n = bassNote; break;
        case 'o': ghost = true; [[fallthrough]];
        case 'O': n = bassNote + 12; break;
        case '5': n = tone(2, 7); break;
        case '3': n = tone(1, 4); break;
        case '7': n = tone(3, 12); break;
        case 'x':
            if (lastNote < 0) fail("score: bass 'x' with nothing to repeat");
            n = lastNote;
            break;
        // Leads into the next chord from a semitone below its bass, so it can fall one below
        // lowestRoot.
        case 'L': n = placeAbove(chords.after(r).bass, lowestRoot) - 1; break;
        default: fail(std::string("score: unknown bass symbol '") + p + "'");
        }
        note(channel, row + r, n, voice, ghost ? voice.volume * 65 / 100 : voice.volume);
        lastNote = n;
    });
}

// Digits count up the chord's notes from lowestNote: over C major from 60, '0' is 60 and '3' is
// 72. The same pattern therefore follows the harmony as the chords change.
void Song::arpeggio(int channel, int row, int rows, const Progression& chords, std::string_view pattern,
                    const Voice& voice, int lowestNote) {
    remember(chords, row, rows);
    steps(channel, row, rows, pattern, [&](int r, char p) {
        if (p < '0' || p > '9') fail(std::string("score: unknown arpeggio symbol '") + p + "'");
        const auto notes = chordNotes(chords.at(r), lowestNote);
        note(channel, row + r, notes[static_cast<size_t>(p - '0')], voice);
    });
}

// Gives each channel one voice, lowest first. Without a rhythm a chord is struck where it changes;
// with one, where the pattern has 'x'.
void Song::chords(const std::vector<int>& channels, int row, int rows, const Progression& progression,
                  const Voice& voice, int lowestNote, std::string_view rhythm) {
    remember(progression, row, rows);
    const size_t voices = channels.size();
    std::vector<int> previous;
    for (int r = 0; r < rows; ++r) {
        // Compares positions in the progression, not contents, so the same chord written twice in
        // a row counts as a change, while a looping single chord does not.
        const bool change = r == 0 || &progression.at(r) != &progression.at(r - 1);
        char p = change ? 'x' : '.';
        if (!rhythm.empty()) p = rhythm[static_cast<size_t>(r) % rhythm.size()];
        if (p == '-') {
            for (int ch : channels) release(ch, row + r);
            // After a release there is nothing to lead from, so the next chord is placed afresh
            // and every voice is struck.
            previous.clear();
            continue;
        }
        if (p != 'x' && !(change && rhythm.empty())) continue;
        // Close voicings of the chord; the one moving least from the last chord wins.
        const auto notes = chordNotes(progression.at(r), lowestNote);
        std::vector<int> best;
        int bestCost = std::numeric_limits<int>::max();
        // Candidates are runs of neighbouring chord notes starting within an octave of lowestNote.
        for (size_t start = 0; start + voices <= notes.size() && notes[start] < lowestNote + 12; ++start) {
            std::vector<int> cand(notes.begin() + static_cast<long>(start), notes.begin() + static_cast<long>(start + voices));
            int cost = 0;
            // The first chord is drawn to lowestNote + 6, later ones to the previous voices. From
            // 60 64 67 to F major, 60 65 69 costs 0 + 1 + 2 = 3 and 65 69 72 costs 15. On a tie
            // the lower voicing wins.
            for (size_t v = 0; v < voices; ++v)
                cost += previous.empty() ? std::abs(cand[v] - (lowestNote + 6)) : std::abs(cand[v] - previous[v]);
            if (cost < bestCost) {
                bestCost = cost;
                best = cand;
            }
        }
        if (best.empty()) fail("score: chord voicing out of range");
        for (size_t v = 0; v < voices; ++v) {
            const bool same = !previous.empty() && previous[v] == best[v];
            // Without a rhythm a common tone is held over; a rhythm strikes each voice again.
            if (same && rhythm.empty()) continue;
            note(channels[v], row + r, best[v], voice);
        }
        previous = best;
    }
}

// Unlike a score text, a space here is a silent row and takes up time. The kit supplies note,
// instrument and volume for each symbol.
void Song::drums(int channel, int row, int rows, std::string_view pattern, const Kit& kit) {
    if (pattern.empty()) fail("score: empty drum pattern");
    for (int r = 0; r < rows; ++r) {
        const char p = pattern[static_cast<size_t>(r) % pattern.size()];
        if (p == '.' || p == ' ') continue;
        const auto d = kit.find(p);
        if (d == kit.end()) fail(std::string("score: the kit has no drum '") + p + "'");
        auto& c = cell(channel, row + r);
        c.note = d->second.note;
        c.instrument = d->second.instrument;
        writeVolume(c, d->second.volume);
    }
}

// Copies a passage to another channel, `delay` rows later and scaled in volume. Empty source cells
// are skipped, so what the target already holds there stays.
void Song::echo(int from, int to, int row, int rows, int delay, double scale, int instrument) {
    bool sounding = false;
    for (int r = row; r < row + rows; ++r) {
        // Taken by value, since fetching the target cell may grow its column.
        const it::Cell src = cell(from, r);
        if (src.empty()) continue;
        if (src.note >= 0) sounding = src.note < 120;
        it::Cell& dst = cell(to, r + delay);
        dst = src;
        // Values above 64 are volume-column glides, not loudness, and pass unscaled.
        if (src.volume >= 0 && src.volume <= 64) dst.volume = static_cast<int>(std::lround(src.volume * scale));
        if (src.note >= 0 && src.note < 120 && src.volume < 0 && src.command != 'G' - 64)
            dst.volume = static_cast<int>(std::lround(48 * scale));
        // Glides and vibrato are kept, other commands dropped. Note delays go too, so swing
        // belongs after echo if the echoes are to swing.
        if (dst.command != 'G' - 64 && dst.command != 'H' - 64) dst.command = dst.param = 0;
        if (instrument > 0 && dst.instrument > 0) dst.instrument = instrument;
    }
    // If the last note was still sounding at the end of the passage, its echo would otherwise ring
    // on.
    if (sounding) release(to, row + rows + delay);
}

// Delays the off-beat notes in every channel by `ticks`. With step 1 these are the odd rows, with
// step 2 rows 2, 6, 10 and so on, counted from the start of the song.
void Song::swing(int row, int rows, int ticks, int step) {
    if (ticks <= 0 || ticks >= speed) fail("score: swing must be 1 to 5 ticks");
    if (step != 1 && step != 2) fail("score: swing is on sixteenths or eighths");
    for (size_t ch = 0; ch < grid_.size(); ++ch)
        for (int r = row; r < row + rows; ++r) {
            if (r % (2 * step) != step) continue;
            auto& c = cell(static_cast<int>(ch), r);
            if (c.note < 0) continue;
            // An existing note delay, such as a grace note's, is replaced by the swing.
            const bool delayed = c.command == 'S' - 64 && (c.param & 0xF0) == 0xD0;
            // A glide moves to the volume column, whose speeds are coarser: the next one up.
            if (c.volume < 0 && c.command == 'G' - 64) {
                static constexpr int speeds[] = {1, 4, 8, 16, 32, 64, 96, 128, 255};
                int i = 0;
                while (i < 8 && speeds[i] < c.param) ++i;
                // 194 is the slowest of these glides in the volume column. A parameter of 7 passes
                // speeds 1 and 4, stops at 8 and gives 196. Rounding up means the glide does not
                // arrive late.
                c.volume = 194 + i;
                c.command = c.param = 0;
            }
            if (c.command != 0 && !delayed)
                fail("score: a swung note at row " + std::to_string(r) + " already carries a command");
            c.command = 'S' - 64;
            c.param = 0xD0 | ticks;
        }
}

// Scales volumes along a straight line that reaches toScale on the last row: from 0.5 to 1 over
// five rows, a 40 on the third becomes 30. Cells without a volume, or with a glide there, are
// unchanged. It multiplies what is stored, so overlapping calls compound.
void Song::dynamics(int channel, int row, int rows, double fromScale, double toScale) {
    for (int r = row; r < row + rows; ++r) {
        auto& c = cell(channel, r);
        if (c.volume < 0 || c.volume > 64) continue;
        const double f = rows > 1 ? static_cast<double>(r - row) / (rows - 1) : 0.0;
        c.volume = std::clamp(static_cast<int>(std::lround(c.volume * (fromScale + (toScale - fromScale) * f))), 0, 64);
    }
}

void Song::dynamics(const std::vector<int>& channels, int row, int rows, double fromScale, double toScale) {
    for (int ch : channels) dynamics(ch, row, rows, fromScale, toScale);
}

// Lists what two songs have in common, each item labelled by kind. set_intersection needs sorted
// input, so both arguments should come from finish.
std::vector<std::string> shared(const Material& a, const Material& b) {
    std::vector<std::string> out;
    auto common = [&](const std::vector<std::string>& x, const std::vector<std::string>& y, const std::string& what) {
        std::vector<std::string> both;
        std::set_intersection(x.begin(), x.end(), y.begin(), y.end(), std::back_inserter(both));
        for (const auto& item : both) out.push_back(what + " " + item);
    };
    common(a.progressions, b.progressions, "progression");
    common(a.motifs, b.motifs, "motif");
    return out;
}

// Works on a copy of the material, so the song itself stays as it was. The bar list ends with
// `rows`, the end of the last bar.
Composition Song::finish(int rows, int mixVolume) const {
    Composition c{build(rows, mixVolume), material_};
    // A change of metre starts a bar.
    int length = rowsPerBar_;
    for (int r = 0; r < rows;) {
        // upper_bound finds the next change of metre, and the entry before it is the one in force.
        // With 16-row bars and 12-row bars from row 24, bars start at 0, 16, 24 and 36: the second
        // is cut short.
        const auto next = metres_.upper_bound(r);
        if (next != metres_.begin()) length = std::prev(next)->second;
        c.material.bars.push_back(r);
        r = next == metres_.end() ? r + length : std::min(r + length, next->first);
    }
    c.material.bars.push_back(rows);
    for (auto* list : {&c.material.progressions, &c.material.motifs}) {
        // unique removes only neighbouring duplicates, so sorting comes first; repeats are common,
        // as each part over a progression records it again.
        std::sort(list->begin(), list->end());
        list->erase(std::unique(list->begin(), list->end()), list->end());
    }
    return c;
}

it::Module Song::build(int rows, int mixVolume) const {
    it::Module m;
    m.songName = title_;
    m.message = title_ + "\nfrom the album Orvanta\n\n" + about_;
    m.initialSpeed = speed;
    m.initialTempo = tempo_;
    m.mixVolume = mixVolume;
    m.rowsPerBar = rowsPerBar_;
    m.channels = static_cast<int>(grid_.size());
    for (size_t ch = 0; ch < pans_.size(); ++ch) m.channelPan[ch] = pans_[ch];
    m.instruments = instruments_;
    m.samples = samples_;

    // Cells past the stated length raise an error instead of being cut off silently.
    for (const auto& col : grid_)
        for (size_t r = static_cast<size_t>(rows); r < col.size(); ++r)
            if (!col[r].empty()) fail("score: '" + title_ + "' has notes after its end, at row " + std::to_string(r));

    // Four bars of the song's basic metre: 64 rows in four-four, 48 in three-four.
    const int patternRows = rowsPerBar_ * 4;
    std::vector<int> starts;
    for (int r = 0; r < rows; r += patternRows) starts.push_back(r);
    // A short tail joins the pattern before it, since a pattern holds at least 32 rows.
    if (starts.size() > 1 && rows - starts.back() < 32) starts.pop_back();
    for (size_t i = 0; i < starts.size(); ++i) {
        const int begin = starts[i];
        const int end = i + 1 < starts.size() ? starts[i + 1] : rows;
        it::Pattern p(end - begin, m.channels);
        for (int ch = 0; ch < m.channels; ++ch) {
            const auto& col = grid_[static_cast<size_t>(ch)];
            // Columns end at their last written row, so a shorter one leaves the rest of the
            // pattern empty.
            for (int r = begin; r < end && r < static_cast<int>(col.size()); ++r) p.at(r - begin, ch) = col[static_cast<size_t>(r)];
        }
        // A pattern equal to a stored one is not stored again; the order list names the earlier
        // one, so repeated passages take no extra space.
        const auto same = std::find(m.patterns.begin(), m.patterns.end(), p);
        if (same != m.patterns.end()) {
            m.orders.push_back(static_cast<int>(same - m.patterns.begin()));
        } else {
            m.orders.push_back(static_cast<int>(m.patterns.size()));
            m.patterns.push_back(std::move(p));
        }
    }
    return m;
}

}  // namespace score
