// The album check's figures on small modules written for the purpose: the lead line read bar by
// bar with the score's bars, swing left undone, what tracks share, loops that buzz, a lead
// whose treble moves through a held note, and the band: the spectrum's fill, the channels'
// shares and sides, cymbal tails that repeat, chords off the bar line and the lead's intervals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>

#include "album_writing.h"
#include "score.h"
#include "track_band.h"
#include "track_sound.h"

namespace {

// A two-instrument song that a test fills with notes and then measures. The figures are not taken
// from the song directly: it is finished, written out as module bytes and read back, so they
// describe what the module really holds.
struct Fixture {
    score::Song song{"Figures", "Key: C major, 120 BPM.", 120};
    int lead = 0, other = 0;
    // A saw lead, its filter closing after the attack when `sweeping`, and a sine for the rest.
    explicit Fixture(bool sweeping = false) {
        score::InstrumentSpec spec;
        spec.name = "Test lead";
        spec.sound = synth::tone("lead", {synth::Wave::Saw, 40, 0, 36, 96});
        if (sweeping) {
            spec.pitch = song.sweep(20, -30, 0.35);
            spec.filterCutoff = 100;
        }
        lead = song.instrument(spec);
        // Clears the sweep and filter cutoff set for the lead, which would otherwise carry over to
        // the hat.
        spec = {};
        spec.name = "Hat";
        spec.sound = synth::tone("hat", {synth::Wave::Sine, 1, 0, 36, 96});
        other = song.instrument(spec);
    }
    // Finishes the first `rows` rows into a module. The score's material is handed out through
    // `material` when that is not null, since the bytes are all that is returned.
    std::vector<std::uint8_t> bytes(int rows, score::Material* material = nullptr) const {
        auto c = song.finish(rows, 48);
        if (material) *material = c.material;
        return it::writeModule(c.module);
    }
    albumcheck::Writing writing(int rows) const {
        score::Material m;
        // Must come before the next line, because this call fills `m`, which writingOf reads
        // beside the module's content.
        const auto b = bytes(rows, &m);
        return albumcheck::writingOf(albumcheck::readContent(b), m, "C major");
    }
};

TEST(Writing, LeadLineReadWithTheScoresBars) {
    Fixture f;
    const int ch = f.song.channel(48), echo = f.song.channel(16);
    const score::Voice voice{f.lead, 48};
    // Two bars of 4/4, then 3/4: quick notes, a slide into a note and a plain bar.
    f.song.metre(32, 3);
    // The number after a colon is a length in rows and ~ marks the slide. The bars add up to 16,
    // 16 and 12 rows, 44 in all, which is the span the echo copies.
    f.song.melody(ch, 0, "C5:4 E5:4 G5:4 C6:4 | D5:1 E5:1 F5:2 ~A5:4 G5:8 | E5:4 D5:4 C5:4", voice);
    f.song.echo(ch, echo, 0, 44, 3, 0.35);
    const auto w = f.writing(48);
    EXPECT_EQ(w.leadChannels, std::vector<int>{ch}) << "the echo plays the lead quieter";
    ASSERT_EQ(w.bars.size(), 3u);
    // The bar's length in rows, then each note as its row and its semitones above the first note:
    // C5, E5, G5 and C6 give 0, 4, 7 and 12.
    EXPECT_EQ(albumcheck::barShape(w.bars[0]), "16: 0,0 4,4 8,7 12,12");
    // Onset rows without pitches; the slide into A5 counts as an onset at row 4.
    EXPECT_EQ(albumcheck::rhythmOf(w.bars[1]), "16: 0 1 2 4 8");
    EXPECT_EQ(albumcheck::barShape(w.bars[2]), "12: 0,0 4,-2 8,-4");
    // Onset rows, then one entry for each step between notes. Both steps here fall two semitones
    // and read -1, so the entries are not semitones.
    EXPECT_EQ(albumcheck::motifOf(w.bars[2], 0, false), "12: 0 4 8 / -1 -1");
    // The bars hold 4, 5 and 3 notes, which makes the twelve.
    EXPECT_DOUBLE_EQ(w.quickNotes, 3.0 / 12) << "two one-row notes and a slide of twelve notes";
    // Notes 0 to 3 are in the first bar and 4 to 8 in the second, so index 10 is the D5 of the
    // last bar. Its four rows are one beat, half a second at 120 BPM.
    EXPECT_EQ(w.lead[10].rows, 4);
    EXPECT_NEAR(w.lead[10].seconds, 0.5, 1e-9);
}

TEST(Writing, SwingLeftUndoneOnAnyRowItMoves) {
    struct Case {
        const char* what;
        const char* ride;      // over the swung hats
        std::vector<int> speeds;   // row lengths that swing instead of note delays
        // 'D' stands for swing made with note delays, 'A' for swing made with row speeds.
        char swing;
        // `swung` counts the onsets on rows that the swing moves, and `straight` those among them
        // still played on the grid. In the first case four bars hold 16 off-beat hats and 4 ride
        // notes, so 20 onsets, of which the ride's 4 are straight.
        int swung, straight;
    };
    // Which rows count depends on the kind of swing. With speeds 8, 4 the odd rows move, so the
    // hats on even rows drop out and the ride's 4 notes on row 15 of each bar remain. With 8, 8,
    // 4, 4 the third and fourth row of each beat count, which brings back the 16 hats for a total
    // of 20.
    const Case cases[] = {
        {"a ride note a sixteenth before the beat left straight in each bar", "...............r", {}, 'D', 20, 4},
        {"every off-beat delayed", "..r.............", {}, 'D', 20, 0},
        {"row speeds swing every channel", "...............r", {8, 4}, 'A', 4, 0},
        {"row speeds in pairs swing the eighths and the sixteenth after them", "...............r", {8, 8, 4, 4}, 'A', 20, 0},
    };
    for (const auto& c : cases) {
        // A fresh song for each case, so no swing or notes carry over from the one before.
        Fixture f;
        const int hats = f.song.channel(32), ride = f.song.channel(32);
        const score::Kit kit = {{'h', {f.other, 60, 40}}, {'r', {f.other, 72, 40}}};
        f.song.drums(hats, 0, 64, "h.h.", kit);
        f.song.drums(ride, 0, 64, c.ride, kit);
        if (!c.speeds.empty())
            f.song.shuffle(0, 64, c.speeds);
        else
            f.song.swing(0, 64, 2, 2);
        const auto w = f.writing(c.speeds.empty() ? 64 : 65);   // the row after a shuffle resets the speed
        EXPECT_EQ(w.swing, c.swing) << c.what;
        EXPECT_EQ(w.straightOnsets, c.straight) << c.what;
        EXPECT_EQ(w.swungOnsets, c.swung) << c.what;
    }
}

TEST(Writing, HalfSwungRowsAgainstOrnaments) {
    // Hats swung by hand while the ride's off-beats stay on the grid: every off-beat row is half swung.
    {
        Fixture f;
        const int hats = f.song.channel(32), ride = f.song.channel(32);
        const score::Kit kit = {{'h', {f.other, 60, 40}}, {'r', {f.other, 72, 40}}};
        f.song.drums(hats, 0, 64, "h.h.", kit);
        f.song.drums(ride, 0, 64, "..r.", kit);
        // Delays the hat by two ticks on rows 2, 6, 10 up to 62, sixteen rows in all. The ride
        // strikes on the same rows without a delay, hence sixteen half swung rows and sixteen
        // straight onsets.
        for (int r = 2; r < 64; r += 4) f.song.command(hats, r, 'S', 0xD2);
        const auto w = f.writing(64);
        EXPECT_EQ(w.swing, 'D');
        EXPECT_EQ(w.halfSwungRows, 16);
        EXPECT_EQ(w.straightOnsets, 16);
    }
    // Three swung bars, then grace notes over straight sixteenths: the delayed graces ornament
    // the lead and swing nothing.
    {
        Fixture f;
        const int ch = f.song.channel(48), hats = f.song.channel(32);
        const score::Kit kit = {{'h', {f.other, 60, 40}}};
        f.song.drums(hats, 0, 48, "h.h.", kit);
        f.song.drums(hats, 48, 32, "hhhh", kit);
        // Covers the first three bars only. The hats from row 48 on play every row undelayed and
        // must not be counted as swing left undone.
        f.song.swing(0, 48, 2, 2);
        // The apostrophe puts a short grace note before the main one. There are seven main notes
        // and two graces over the two bars from row 48 to row 80.
        f.song.melody(ch, 48, "C5:4 E5:4 F5'G5:4 C6:4 | D6:4 C6'D6:4 E5:8", {f.lead, 48});
        const auto w = f.writing(80);
        EXPECT_EQ(w.swing, 'D');
        // Four off-beat hats in each of the three swung bars.
        EXPECT_EQ(w.swungOnsets, 12);
        EXPECT_EQ(w.halfSwungRows, 0);
        EXPECT_EQ(w.straightOnsets, 0);
        EXPECT_DOUBLE_EQ(w.quickNotes, 2.0 / 9) << "the two grace notes of nine";
    }
}

// Builds a track's figures by hand, without a module, for the comparison between tracks. Notes are
// pairs of row and pitch in one 16-row bar, crashes pairs of bar and row. At least three chords
// are needed, because the first three are taken as the opening without a check.
albumcheck::Writing track(int tonic, std::vector<std::pair<int, int>> notes, std::vector<std::string> chords,
                          std::vector<std::pair<int, int>> crashes) {
    albumcheck::Writing w;
    w.tonic = tonic;
    w.bars.push_back({16, std::move(notes)});
    // These fillers must not raise a problem of their own: the test expects exactly one from the
    // whole album.
    w.lead.resize(10);
    w.quickNotes = 0.5;
    w.chords = std::move(chords);
    w.openings.push_back({w.chords[0], w.chords[1], w.chords[2]});
    w.crashes = std::move(crashes);
    return w;
}

TEST(Writing, TracksCompared) {
    std::vector<albumcheck::Writing> tracks = {
        // C major and D major: the same motif a tone apart.
        track(0, {{0, 60}, {6, 62}, {8, 64}}, {"0", "5", "7", "0", "9m"}, {{0, 0}, {8, 0}, {16, 0}}),
        track(2, {{0, 62}, {6, 64}, {8, 66}}, {"2m", "5", "7", "0", "9m"}, {{3, 0}, {11, 0}}),
        // The same rhythm with another contour. Each track opens on chords of its own and all
        // three share one window of four.
        track(0, {{0, 60}, {6, 59}, {8, 64}}, {"4m", "5", "7", "0", "9m"}, {{5, 8}, {10, 0}}),
    };
    const std::vector<std::string> names = {"One", "Two", "Three"};
    // The reference holds the first track's bar shape, which the second shares because shapes are
    // relative to the first note. The third moves down a semitone at row 6 where the others go up
    // a tone, so its bar is new.
    const std::set<std::string> reference = {albumcheck::barShape(tracks[0].bars[0])};
    // Fills in the comparison figures on the tracks themselves as well as returning the album's,
    // so the tracks are checked after this call.
    const auto album = albumcheck::compareWriting(tracks, names, reference);
    EXPECT_EQ(tracks[0].newShare, 0.0) << "a transposed copy is not new";
    EXPECT_EQ(tracks[1].newShare, 0.0);
    EXPECT_EQ(tracks[2].newShare, 1.0);
    // Five chords make two windows of four. The first window starts with a chord that differs
    // between the tracks, so just the second is common to all three.
    for (auto& t : tracks) EXPECT_EQ(t.crowdedWindows, 1) << "5 7 0 9m in all three";
    EXPECT_EQ(tracks[0].sharedMotifs, 1);
    EXPECT_EQ(tracks[2].sharedMotifs, 0);
    // The openings are 0 5 7, 2m 5 7 and 4m 5 7: two chords alike are not enough to count as
    // shared.
    EXPECT_EQ(tracks[0].sharedOpenings + tracks[1].sharedOpenings + tracks[2].sharedOpenings, 0);
    // The share compares onset rows alone, 0, 6 and 8 in each track, so the third track's
    // different contour does not matter.
    EXPECT_EQ(tracks[2].commonRhythms, 1.0) << "three tracks use its rhythm";
    // Crashes: 7, three on bar 0 of a block; gaps of 8, 8, 8 and 5 bars less half a bar.
    EXPECT_EQ(album.crashes, 7);
    // A block is eight bars, so the first track's crashes at bars 0, 8 and 16 are the three that
    // count.
    EXPECT_NEAR(album.crashesOnBlock, 3.0 / 7, 1e-9);
    // Gaps are measured within a track: three crashes give two gaps and the two pairs one each.
    // From bar 5 row 8 to bar 10 is 4.5 bars, the one gap that is not eight.
    EXPECT_NEAR(album.gapsOfEight, 3.0 / 4, 1e-9);
    EXPECT_EQ(album.problems.size(), 1u) << "the gaps";
}

TEST(Sound, LoopsOfSeveralCyclesBuzz) {
    // A saw-like loop of 100-sample periods whose roll-off glides over its cycles and jumps back
    // where the loop starts again.
    auto gliding = [](int cycles) {
        // The loop's length is a whole number of 100-sample periods, so the waveform itself joins
        // up at the seam and only the timbre jumps.
        std::vector<float> loop(static_cast<size_t>(100 * cycles));
        for (size_t i = 0; i < loop.size(); ++i) {
            const double phase = 2 * std::numbers::pi * static_cast<double>(i % 100) / 100.0;
            // Climbs from 0.5 towards 0.9 across the whole loop, whatever its number of cycles.
            // Harmonic h is weighted by rollOff to the power h - 1, so the sound brightens until
            // the loop starts over.
            const double rollOff = 0.5 + 0.4 * static_cast<double>(i) / static_cast<double>(loop.size());
            double v = 0;
            for (int h = 1; h <= 20; ++h) v += std::pow(rollOff, h - 1) * std::sin(h * phase) / h;
            loop[i] = static_cast<float>(0.5 * v);
        }
        return loop;
    };
    // A loop of one cycle repeats every 100 samples, so even its gliding timbre can only add to
    // the harmonics. Four cycles repeat every 400 samples, which allows lines at quarters of the
    // pitch.
    EXPECT_LE(albumcheck::loopSidebands(gliding(1), 1), -50) << "one cycle repeats only its harmonics";
    EXPECT_GT(albumcheck::loopSidebands(gliding(4), 4), -50) << "a timbre gliding within 4 cycles adds lines between the harmonics";
    // A tone whose period is two cycles of its pitch is no buzz.
    std::vector<float> twoPeriods(256);
    // The loop holds 2 waves of one sine and 5 of the other. As 5 is no multiple of 2, there is
    // strong energy between the harmonics of the pitch, yet the tone is steady and must stay under
    // the limit.
    for (size_t i = 0; i < twoPeriods.size(); ++i)
        twoPeriods[i] = static_cast<float>(std::sin(2 * std::numbers::pi * 2 * static_cast<double>(i) / 256.0) + 0.7 * std::sin(2 * std::numbers::pi * 5 * static_cast<double>(i) / 256.0));
    EXPECT_LE(albumcheck::loopSidebands(twoPeriods, 2), -50);
}

TEST(Sound, HeldLeadsTrebleMovesAndItsSide) {
    // The same notes are played with and without the sweep, so the filter's movement is the only
    // difference between the two runs.
    for (bool sweeping : {false, true}) {
        Fixture f(sweeping);
        const int ch = f.song.channel(60), pad = f.song.channel(4);
        // Each note is held for 12 rows, 1.5 seconds at 120 BPM, and followed by a beat of rest.
        // The pad's single 48-row note sounds throughout but is not the lead's, so three held
        // notes are expected.
        f.song.melody(ch, 0, "C5:12 r:4 G5:12 r:4 E5:12 r:4", {f.lead, 48});
        f.song.melody(pad, 0, "C4:48", {f.other, 40});
        score::Material m;
        const auto bytes = f.bytes(48, &m);
        // Each stage needs the one before it: the content is read from the bytes, the writing from
        // the content and material, and soundOf takes both along with the rendered mix.
        const auto content = albumcheck::readContent(bytes);
        const auto w = albumcheck::writingOf(content, m, "C major");
        const auto mix = albumcheck::render(bytes);
        const auto s = albumcheck::soundOf(bytes, mix, content, w);
        EXPECT_EQ(s.heldNotes, 3);
        if (sweeping) EXPECT_GE(s.brightnessMove, 3) << "the filter closes after the attack";
        else EXPECT_LT(s.brightnessMove, 1);
        // Negative values mean right: the lead's channel has pan 60 and the pad sits at 4 on the
        // other side.
        EXPECT_LT(s.leadSide, -6) << "the lead's channel is panned right";
    }
}

// Deterministic white noise, full scale `level`.
std::vector<double> noise(size_t frames, double level, std::uint32_t seed = 1) {
    std::vector<double> out(frames);
    for (auto& v : out) {
        // The unsigned arithmetic wraps at 32 bits, so a given seed yields the same sequence on
        // every run.
        seed = seed * 1664525u + 1013904223u;
        // Takes the upper 24 bits, as the low bits of such a generator repeat after short periods.
        // Divided by 2^24 they lie in [0, 1), then in [-1, 1) before `level` scales them.
        v = level * (static_cast<double>(seed >> 8) / static_cast<double>(1u << 24) * 2 - 1);
    }
    return out;
}

// Interleaves each mono value as an equal left and right sample, so the result has twice as many
// floats as `mono` has frames.
std::vector<float> stereoOf(const std::vector<double>& mono) {
    std::vector<float> out;
    for (double v : mono) out.insert(out.end(), {static_cast<float>(v), static_cast<float>(v)});
    return out;
}

TEST(Band, SpectrumFillAndLowMid) {
    // One second at 44100 Hz.
    const size_t frames = 44100;
    auto sine = [&](double hz) {
        std::vector<double> v(frames);
        for (size_t i = 0; i < frames; ++i) v[i] = 0.5 * std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / 44100);
        return v;
    };
    struct Case {
        const char* what;
        std::vector<double> sound;
        double fillLow, fillHigh, lowMidLow, lowMidHigh;
    };
    // The low-mid band runs from 150 to 250 Hz. White noise spreads evenly up to 22050 Hz, so 100
    // Hz of it holds about 0.0045 of the energy, inside the bounds of 0.001 and 0.01. For silence
    // both figures must be exactly 0, not the result of dividing by no energy.
    const Case cases[] = {
        {"white noise fills every bin", noise(frames, 0.5), 0.95, 1.0, 0.001, 0.01},
        {"a sine fills a few bins around it", sine(1000), 0.0, 0.02, 0.0, 0.001},
        {"a sine at 200 Hz is all low-mid", sine(200), 0.0, 0.02, 0.99, 1.0},
        {"silence has no window to fill", std::vector<double>(frames, 0.0), 0.0, 0.0, 0.0, 0.0},
    };
    for (const auto& c : cases) {
        const auto s = albumcheck::spectrumOf(stereoOf(c.sound), 44100);
        EXPECT_GE(s.fill, c.fillLow) << c.what;
        EXPECT_LE(s.fill, c.fillHigh) << c.what;
        EXPECT_GE(s.lowMid, c.lowMidLow) << c.what;
        EXPECT_LE(s.lowMid, c.lowMidHigh) << c.what;
    }
}

TEST(Band, TailsThatRepeatThemselves) {
    const size_t frames = 44100;
    auto decaying = [&](std::vector<double> v) {
        // The level falls to about 0.11 by the end of the second.
        for (size_t i = 0; i < v.size(); ++i) v[i] *= std::exp(-static_cast<double>(i) / 20000.0);
        return v;
    };
    // A 60 ms loop of noise, played over and over as it fades.
    const auto loop = noise(2646, 0.5);
    std::vector<double> looped(frames);
    for (size_t i = 0; i < frames; ++i) looped[i] = loop[i % loop.size()];
    // From one pass of the loop to the next the level drops to about 0.88, and this steady fade
    // must not hide the repetition.
    const auto repeating = albumcheck::selfCorrelation(decaying(looped), 44100);
    EXPECT_GT(repeating.correlation, 0.95);
    EXPECT_NEAR(repeating.lag, 0.060, 0.001);
    EXPECT_LT(albumcheck::selfCorrelation(decaying(noise(frames, 0.5)), 44100).correlation, 0.1) << "noise that never repeats";
    // A loop of 30 ms is found at its own length; one of 600 ms is not within the lags.
    std::vector<double> short30(frames), long600(frames);
    // 1323 frames are 30 ms and 26460 are 600 ms. Different seeds keep the two loops from sharing
    // their noise.
    const auto a = noise(1323, 0.5, 7), b = noise(26460, 0.5, 9);
    for (size_t i = 0; i < frames; ++i) {
        short30[i] = a[i % a.size()];
        long600[i] = b[i % b.size()];
    }
    EXPECT_GT(albumcheck::selfCorrelation(short30, 44100).correlation, 0.95);
    EXPECT_LT(albumcheck::selfCorrelation(long600, 44100).correlation, 0.1);
    // 3000 frames last 68 ms, less than the 80 ms that the shortest lag and the overlap need
    // together, so the answer is an exact 0.
    EXPECT_EQ(albumcheck::selfCorrelation(noise(3000, 0.5), 44100).correlation, 0) << "too short for a 30 ms lag and 50 ms overlap";
}

// A small band: a lead, a bass, a chord pad and two cymbals, each on a channel of its own.
struct Band {
    score::Song song{"Band", "Key: C major, 120 BPM.", 120};
    int lead = 0, bass = 0, pad = 0, ride = 0, crash = 0;
    int leadChannel = 0;
    // Makes a 16-bit noise sample. A nonzero `loopFrames` repeats that many frames at its end and
    // must not exceed `frames`, or the loop's start would wrap; 0 leaves the sample to ring out
    // once.
    static synth::SampleSet noiseSample(const char* name, size_t frames, size_t loopFrames, std::uint32_t seed) {
        it::Sample s;
        s.name = name;
        s.c5Speed = 44100;
        // At level 0.6 the peak is about 19660, well within 16 bits.
        for (double v : noise(frames, 0.6, seed)) s.data.push_back(static_cast<std::int16_t>(std::lround(v * 32767)));
        if (loopFrames) {
            s.loop = true;
            // For the ride this is 2205 - 1764 = 441, so frames 441 to 2205 repeat.
            s.loopBegin = static_cast<std::uint32_t>(frames - loopFrames);
            s.loopEnd = static_cast<std::uint32_t>(frames);
        }
        return synth::single(s);
    }
    explicit Band(int leadPan) {
        score::InstrumentSpec spec;
        spec.name = "Band lead";
        spec.sound = synth::tone("lead", {synth::Wave::Saw, 40, 0, 36, 96});
        lead = song.instrument(spec);
        spec.name = "Bass";
        spec.sound = synth::tone("bass", {synth::Wave::Triangle, 40, 0, 36, 96});
        bass = song.instrument(spec);
        spec.name = "Pad";
        spec.sound = synth::tone("pad", {synth::Wave::Sine, 40, 0, 36, 96});
        pad = song.instrument(spec);
        // The ride loops 40 ms of its noise after 10 ms; the crash rings 1.5 s without a loop.
        spec.name = "Ride";
        spec.sound = noiseSample("ride", 2205, 1764, 3);
        // `spec` is reused from one instrument to the next, so a volume set here stays. The lead,
        // bass and pad are made before this line to remain without a decay, and the crash replaces
        // it with its own.
        spec.volume = song.decay(0.3, 1.0);
        ride = song.instrument(spec);
        spec.name = "Crash";
        spec.sound = noiseSample("crash", 66150, 0, 5);
        spec.volume = song.decay(0.5, 1.5);
        crash = song.instrument(spec);

        // Kept as a member because the test uses it as an index into the measured channels. With
        // the bass, the cymbals and two for the pad there are five.
        leadChannel = song.channel(leadPan);
        const int bassChannel = song.channel(32), cymbals = song.channel(40);
        const std::vector<int> padChannels = {song.channel(20), song.channel(44)};
        // C, G on the bar line, A minor on beat 3, F and C again on the bar line: one change of four off it.
        const score::Progression chords("C G,Am F", 16);
        song.bass(bassChannel, 0, 64, chords, "R...5...", {bass, 48}, 36);
        song.chords(padChannels, 0, 64, chords, {pad, 40}, 60);
        // Intervals: 0 (repeat), 4, 3, 2, 5, 0 (repeat), 7.
        song.melody(leadChannel, 0, "C5:8 C5:8 E5:8 G5:8 | A5:8 D6:8 D6:8 G5:8", {lead, 48});
        const score::Kit kit = {{'r', {ride, 60, 40}}, {'c', {crash, 60, 48}}};
        // The pattern spans two bars: a crash on the first row and the ride on rows 8, 16 and 24.
        // It plays twice over the 64 rows.
        song.drums(cymbals, 0, 64, "c.......r.......r.......r.......", kit);
    }
    // Takes the song through the written module, as Fixture does, and renders it too. The writing
    // and content are passed by address and live until bandOf returns its result by value.
    albumcheck::Band measure() const {
        const auto c = song.finish(64, 48);
        const auto bytes = it::writeModule(c.module);
        const auto content = albumcheck::readContent(bytes);
        const auto writing = albumcheck::writingOf(content, c.material, "C major");
        return albumcheck::bandOf(bytes, albumcheck::render(bytes), &writing, &content);
    }
};

TEST(Band, ChannelsChordsLeadAndCymbalsOfASmallBand) {
    struct Case {
        int pan;
        char side;
        int oneSided;
    };
    // Pan 0 is fully left and 32 the centre. Pan 50 makes the lead sit right without counting as
    // one-sided, and the centred case shows that none of the other channels count either.
    for (const Case c : {Case{0, 'L', 1}, Case{32, 'C', 0}, Case{50, 'R', 0}}) {
        const Band band(c.pan);
        const auto b = band.measure();
        EXPECT_EQ(b.leadSide, c.side) << "pan " << c.pan;
        EXPECT_EQ(b.leadPan, c.pan);
        EXPECT_EQ(b.oneSided, c.oneSided) << "pan " << c.pan;
        ASSERT_EQ(b.channels.size(), 5u);
        double sum = 0;
        for (const auto& ch : b.channels) sum += ch.energy;
        // Energies are shares of the whole, so they add up to 1.
        EXPECT_NEAR(sum, 1.0, 1e-9);
        EXPECT_GT(b.channels[static_cast<size_t>(band.leadChannel)].energy, 0.05);
        if (c.pan == 0) {
            // Positive values mean left here.
            EXPECT_GT(b.channels[static_cast<size_t>(band.leadChannel)].side, 30);
        }
        // C to G, G to A minor, A minor to F and F to C; the second falls on beat 3.
        EXPECT_EQ(b.chordChanges, 4);
        EXPECT_NEAR(b.offBeatChanges, 1.0 / 4, 1e-9);
        // Eight notes make seven intervals, two of them 0.
        EXPECT_NEAR(b.leadRepeats, 2.0 / 7, 1e-9);
        // The intervals of 5 and 7 semitones count as skips, while those of 3 and 4 do not.
        EXPECT_NEAR(b.leadSkips, 2.0 / 7, 1e-9);
        ASSERT_EQ(b.cymbals.size(), 2u) << "the ride and the crash; the pad is no cymbal";
        for (const auto& t : b.cymbals) {
            if (t.name == "Ride") EXPECT_GT(t.repeat.correlation, 0.8) << "a 40 ms loop";
            else EXPECT_LT(t.repeat.correlation, 0.2) << "a crash that never loops";
            EXPECT_EQ(t.note, 60);
        }
        // Not a plain mean of the two: with the ride near 1 and the crash below 0.2, that would
        // stay under 0.61.
        EXPECT_GT(b.cymbalRepeat, 0.8);
    }
}

TEST(Band, CymbalNames) {
    // The telling word may stand anywhere in the name, as in "Closed hat" and "Cymbal swell".
    for (const char* name : {"Ride", "Crash", "Closed hat", "HiHat open", "Shaker", "Cymbal swell", "Splash"})
        EXPECT_TRUE(albumcheck::isCymbal(name)) << name;
    // An empty name is not a cymbal.
    for (const char* name : {"Snare", "Kick", "Bass", "Lead", ""}) EXPECT_FALSE(albumcheck::isCymbal(name)) << name;
}

// Figures that meet every floor checkBand applies. Each case spoils a copy in one place, so a
// floor raised above these values would make all the cases fail.
albumcheck::Band fullBand() {
    albumcheck::Band b;
    b.spectrum = {0.50, 0.10};
    b.loudestTwo = 0.40;
    b.channelsOverFive = 7;
    b.chordChanges = 10;
    b.offBeatChanges = 0.40;
    b.oneSided = 1;
    // Name, note, then the tail's correlation and its lag in seconds.
    b.cymbals = {{"Ride", 64, {0.12, 0.2}}, {"Crash", 55, {0.05, 0.1}}};
    b.cymbalRepeat = 0.12;
    b.leadRepeats = 0.08;
    b.leadSkips = 0.20;
    b.leadSide = 'C';
    return b;
}

TEST(Band, FloorsOfATrack) {
    struct Case {
        const char* what;
        // A plain function pointer is enough, since the lambdas below capture nothing.
        void (*spoil)(albumcheck::Band&);
        const char* missed;   // the start of the one floor missed; null: none
    };
    // An offBeatChanges of -1 means that no chords were read, and it is to be reported as 0 %, not
    // as a negative share. The looping ride changes only its own entry and leaves cymbalRepeat at
    // 0.12, so the floor has to look at the cymbals one by one; its lag of 0.0737 s is printed as
    // 74 ms.
    const Case cases[] = {
        {"a full band", [](albumcheck::Band&) {}, nullptr},
        {"thin", [](albumcheck::Band& b) { b.spectrum.fill = 0.44; }, "the spectrum fills 44 %"},
        {"two channels carry it", [](albumcheck::Band& b) { b.loudestTwo = 0.52; }, "the two loudest channels hold 52 %"},
        {"few parts", [](albumcheck::Band& b) { b.channelsOverFive = 4; }, "only 4 channels"},
        {"no low-mid", [](albumcheck::Band& b) { b.spectrum.lowMid = 0.07; }, "150-250 Hz holds 7.0 %"},
        {"every change on beat 1", [](albumcheck::Band& b) { b.offBeatChanges = 0.29; }, "29 % of 10 chord changes"},
        {"no chords read", [](albumcheck::Band& b) { b.offBeatChanges = -1; }, "0 % of 10 chord changes"},
        {"two one-sided channels", [](albumcheck::Band& b) { b.oneSided = 2; }, "2 channels are one-sided"},
        {"a ride that loops", [](albumcheck::Band& b) { b.cymbals[0].repeat = {0.62, 0.0737}; }, "the Ride's tail repeats itself every 74 ms"},
    };
    for (const auto& c : cases) {
        auto b = fullBand();
        c.spoil(b);
        albumcheck::checkBand(b);
        if (!c.missed) {
            EXPECT_TRUE(b.floorsMissed.empty()) << c.what << ": " << (b.floorsMissed.empty() ? "" : b.floorsMissed[0]);
            continue;
        }
        // Exactly one, so spoiling a figure must not trip a second floor; the assertion also
        // guards the index below.
        ASSERT_EQ(b.floorsMissed.size(), 1u) << c.what;
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix and leaves the rest of the message free.
        EXPECT_EQ(b.floorsMissed[0].rfind(c.missed, 0), 0u) << c.what << ": " << b.floorsMissed[0];
    }
}

TEST(Band, FloorsOfTheAlbum) {
    // Sides of the eight leads and how many sing (repeats >= 5 %, skips <= 30 %).
    struct Case {
        const char* sides;
        int singing;
        size_t missed;
    };
    // Three rules are tried: leads on both sides, some in the centre, and half of them singing.
    // The last case breaks all three at once, and the ones between break one each.
    const Case cases[] = {
        {"LLRRRCCC", 4, 0},
        {"LLRRRCCC", 3, 1},   // fewer than half sing
        {"LRRRRCCC", 4, 1},   // one on the left
        {"LLLLRRRR", 8, 1},   // none centred
        {"RRRRRRRR", 0, 3},
    };
    for (const auto& c : cases) {
        // Every band starts out singing, with repeats of 0.08 and skips of 0.20, so only the loop
        // below decides which do not.
        std::vector<albumcheck::Band> bands(8, fullBand());
        for (size_t i = 0; i < bands.size(); ++i) {
            bands[i].leadSide = c.sides[i];
            // Bands from index `singing` on are spoiled, odd ones with skips of 31 % and even ones
            // with repeats of 4 %. With `singing` at 3, bands 3 to 7 fail, which shows that
            // missing either limit is enough.
            if (static_cast<int>(i) >= c.singing) (i % 2 ? bands[i].leadSkips : bands[i].leadRepeats) = i % 2 ? 0.31 : 0.04;
        }
        EXPECT_EQ(albumcheck::checkBands(bands).size(), c.missed) << c.sides << " " << c.singing;
    }
}

}  // namespace
