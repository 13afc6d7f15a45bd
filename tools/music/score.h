#pragma once
// Scores: a song is written as parts placed on a timeline of rows (4 rows a beat), one channel
// each, and is then cut into patterns of four bars, identical patterns shared.
//
// Pitches use the module's octave numbering: C5 is note 60, middle C (261.6 Hz); A5 is 440 Hz.
//
// Melody text, tokens separated by spaces ('|' is a bar line and ignored):
//   C5 F#4 Bb5   a note; the current length (rows) applies
//   E5:6         a note lasting 6 rows; 6 becomes the current length
//   ~G5:4        glide from the previous note into G5 without restarting it
//   A5! A5?      accented / ghosted note
//   r:4          rest: the sounding note is released
//   -:4          the previous note is held longer
//   x            the previous pitch struck again
//
// Ornaments, written onto the note they decorate (only the main note counts as the melody):
//   C6'D6:4      grace note: C6 sounds in the second half of the row before D6 (note delay)
//   /D6:4 \D6:4  slide into D6 from a whole tone below / above, starting half a row early
//   D6:4@3       the note starts 3 ticks late (note delay, 1..5)
//   D6:8t  D6:8t1  trill with the note a whole tone (t1: a semitone) above, one a row, legato
//   D6:4w  D6:4w1  mordent: the note, the one a whole tone (w1: a semitone) below, the note
//   D6:4j47      arpeggio J47 (hex) held over the note
//   D6:4q23      retrigger Q23 (hex) held over the note
// Modifiers follow the length (or the pitch when there is none) and may be combined: D6:8@2t.
//
// Bass and arpeggio templates hold one character a row; a template shorter than the part
// repeats. Bass: R root (the slash bass when the chord has one), O its octave, 5 fifth,
// 3 third, 7 seventh (else the octave), L the semitone below the next chord's root,
// '-' release, '.' hold; lower case r, o plays the note ghosted.
// Arpeggio: digits index the chord's tones upwards from the part's lowest note; '-' release,
// '.' hold.
// Drum templates: each character names a drum of the kit; '.' is nothing.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "it_module.h"
#include "synth.h"

namespace score {

struct Chord {
    int root = 0;               // pitch class 0..11, C = 0
    std::vector<int> tones;     // semitones above the root, starting with 0
    int bass = 0;               // pitch class of the lowest note
};
Chord parseChord(std::string_view symbol);

struct ChordAt {
    int row = 0;                // rows from the start of the progression
    Chord chord;
};

// One chord a bar; "F,G" splits a bar in two halves. Throws on an unknown symbol.
struct Progression {
    std::vector<ChordAt> chords;
    int rows = 0;               // length before it repeats
    Progression(std::string_view text, int rowsPerBar);
    const Chord& at(int row) const;            // row relative to the start, repeating
    const Chord& after(int row) const;         // the next different chord after `row`
};

// How a part plays: instrument, loudness and expression.
struct Voice {
    int instrument = 1;
    int volume = 48;            // volume column 0..64 for a normal note
    int transpose = 0;          // semitones added to every note
    int vibratoDelay = 4;       // rows into a note before vibrato starts
    int vibratoMinRows = 6;     // only notes at least this long get vibrato
    int vibrato = 0;            // Hxy parameter, 0 none
    int glideRows = 2;          // rows a ~glide takes
};

// A point of an envelope drawn in seconds: `value` reached `seconds` after the note starts.
struct Point {
    double seconds = 0;
    int value = 0;
};

struct Drum {
    int instrument = 1;
    int note = 60;
    int volume = 48;
};
using Kit = std::map<char, Drum>;

// Seconds-based shapes, turned into envelope ticks at the song's tempo.
struct Shape {
    double attack = 0.005;      // seconds from 0 to full
    double decay = 0.25;        // seconds from full down to the sustain level
    double sustain = 0.7;       // 0..1, held until the note is released
    double release = 0.3;       // seconds from the sustain level to 0 after the release
};

struct InstrumentSpec {
    std::string name;
    synth::SampleSet sound;     // empty when `sharesSamplesOf` names another instrument
    int sharesSamplesOf = 0;    // instrument number whose samples and keyboard this one plays
    int sampleVolume = 48;      // sample global volume 0..64: the part's place in the mix
    int globalVolume = 128;     // instrument global volume 0..128 (instruments sharing samples)
    int newNoteAction = 0;      // 0 cut, 2 note off (the old note releases under the new one)
    int fadeOut = 12;
    it::Envelope volume;        // empty: no envelope
    it::Envelope panning;       // offsets -32..32 from the channel's pan
    it::Envelope pitch;         // half-semitone offsets -32..32; or the filter envelope when its
                                // `filter` flag is set (an instrument has one or the other)
    int filterCutoff = -1;      // 0..127, -1 off
    int filterResonance = -1;
    int vibratoSpeed = 0, vibratoDepth = 0, vibratoRate = 0, vibratoType = 0;  // auto-vibrato
    int randomVolume = 0;
    int randomPan = 0;          // 0..64
    int pitchPanSeparation = 0; // -32..32: higher notes pan right when positive
};

// What a score is made of, for comparing songs: every stretch of eight chords it plays and
// every bar of its melodies, both relative to the song's key.
struct Material {
    int tonic = 0;                          // pitch class of the key, from the "Key: " line
    std::vector<std::string> progressions;  // eight chords each: "root+quality" steps from the tonic
    std::vector<std::string> motifs;        // one bar of three or more notes: "onset:step" pairs
    std::vector<int> bars;                  // the row each bar starts on, and last the song's end
    // A progression as a part places it: the chord changes (row from the song's start, and
    // the chord as a step from the tonic with its kind and, when it differs, "/" its bass).
    struct Placement {
        int row = 0, rows = 0;
        std::vector<std::pair<int, std::string>> chords;
    };
    std::vector<Placement> harmony;         // in the order the parts were written
};

// What two songs share: each common eight-chord progression and one-bar motif, described.
std::vector<std::string> shared(const Material& a, const Material& b);

struct Composition {
    it::Module module;
    Material material;
};

class Song {
public:
    Song(std::string title, std::string about, int tempo, int beatsPerBar = 4);

    int tempo() const { return tempo_; }
    int rowsPerBar() const { return rowsPerBar_; }
    int bar(double bars) const { return static_cast<int>(bars * rowsPerBar_ + 0.5); }
    // Bars from `row` on hold `beatsPerBar` beats (the bar lines the material records).
    void metre(int row, int beatsPerBar);

    it::Envelope adsr(const Shape& shape) const;
    // Full level falling to silence with time constant `seconds`, gone after `length` seconds.
    it::Envelope decay(double seconds, double length) const;
    // A filter envelope: cutoff offset (-32..32) from `from` to `to` over `seconds`.
    it::Envelope sweep(int from, int to, double seconds) const;
    // A pitch envelope: `from` to `to` half-semitones over `seconds`.
    it::Envelope bend(int from, int to, double seconds) const;
    // A filter envelope through the points (offsets -32..32 from the instrument's cutoff): a
    // cutoff that opens on the attack and closes, or swells while the note is held.
    it::Envelope contour(const std::vector<Point>& points) const;
    // A looping pan envelope swaying `depth` (0..32) to either side once every `seconds`.
    it::Envelope sway(int depth, double seconds) const;

    int instrument(InstrumentSpec spec);   // its number, 1-based
    int channel(int pan);                  // its index; pan 0..64

    // Parts; each writes its channel from `row` on.
    void melody(int channel, int row, std::string_view text, const Voice& voice);
    void bass(int channel, int row, int rows, const Progression& chords, std::string_view pattern,
              const Voice& voice, int lowestRoot);
    void arpeggio(int channel, int row, int rows, const Progression& chords, std::string_view pattern,
                  const Voice& voice, int lowestNote);
    // Chord tones on several channels, voiced close to the previous chord, struck where the
    // rhythm has 'x' (every chord change when the rhythm is empty).
    void chords(const std::vector<int>& channels, int row, int rows, const Progression& chords,
                const Voice& voice, int lowestNote, std::string_view rhythm = {});
    void drums(int channel, int row, int rows, std::string_view pattern, const Kit& kit);
    // Copies a channel's notes onto another, `delay` rows later at `scale` of their volume; a
    // note still sounding at the end of the range is released there on the copy. The copy plays
    // `instrument` when one is given.
    void echo(int from, int to, int row, int rows, int delay, double scale, int instrument = 0);
    // Delays every note on the off-beats of the range by `ticks` (swing), on every channel, so
    // a swung row has no note left on the grid: the off-beat sixteenths when `step` is 1, the
    // off-beat eighths when it is 2. A glide on such a note moves to the volume column; any
    // other command there throws.
    void swing(int row, int rows, int ticks, int step = 1);
    // Swing by row lengths: from `row` on, rows take `ticks` ticks in turn (8,4 swings the
    // sixteenths 2:1; 8,8,4,4 swings the eighths), so every channel swings at once and the note
    // columns' commands stay free. The lengths must average the song's 6 ticks a row; the
    // row after the range goes back to 6. The speed commands sit on a channel of their own.
    void shuffle(int row, int rows, const std::vector<int>& ticks);
    // Ramps the volume of the notes in the range from `fromScale` to `toScale` of their level.
    void dynamics(int channel, int row, int rows, double fromScale, double toScale);
    void dynamics(const std::vector<int>& channels, int row, int rows, double fromScale, double toScale);
    void release(int channel, int row);
    void note(int channel, int row, int note, const Voice& voice, int volume = -1);
    void command(int channel, int row, char letter, int param);

    // The finished module; the song ends after `rows` rows.
    it::Module build(int rows, int mixVolume) const;
    // The module and the material it is made of.
    Composition finish(int rows, int mixVolume) const;

private:
    it::Cell& cell(int channel, int row);
    // Walks a one-character-a-row template over `rows` rows: '.' holds, '-' releases, and any
    // other character goes to `step(rowOffset, character)`.
    template <typename Step>
    void steps(int channel, int row, int rows, std::string_view pattern, Step step);
    void writeVolume(it::Cell& c, int volume) const;

    void remember(const Progression& chords, int row, int rows);
    it::Envelope ramp(int from, int to, double seconds, bool filter) const;
    // A note sounding from half-way through the row before `row`.
    void grace(int channel, int row, int pitch, const Voice& voice, int volume);
    // The channel's note moves to `pitch` on `row` without being struck again, within `ticks`.
    void slideTo(int channel, int row, int pitch, int from, const Voice& voice, int ticks);

    std::string title_, about_;
    int tempo_;
    int tonic_;
    int rowsPerBar_;
    std::vector<it::Instrument> instruments_;
    std::vector<it::Sample> samples_;
    std::vector<int> pans_;
    std::vector<std::vector<it::Cell>> grid_;   // [channel][row]
    int control_ = -1;                          // channel of the speed commands, once needed
    Material material_;
    std::map<int, int> metres_;                 // row -> rows a bar from there on
};

}  // namespace score
