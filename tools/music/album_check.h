#pragma once
// Renders modules the way the player's engine plays them (libopenmpt, 44100 Hz stereo, 8-tap
// interpolation filter, volume ramping, played once) and measures the result: length, peak,
// integrated loudness (ITU-R BS.1770 K-weighting with gating), silences and DC offset.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace albumcheck {

constexpr int rate = 44100;

// Direct-form biquad, coefficients normalised by a0.
struct Biquad {
    double b0, b1, b2, a1, a2;
    double z1 = 0, z2 = 0;
    double run(double x) {
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
    static Biquad lowpass(double hz, double q, int sampleRate);
    static Biquad highpass(double hz, double q, int sampleRate);
};

struct Rendering {
    std::vector<float> stereo;          // interleaved L, R
    double engineSeconds = 0;           // the engine's own answer for the length
    std::string log;                    // everything the engine logged while loading
    int channels = 0, instruments = 0, samples = 0, patterns = 0, orders = 0;
    std::string title, message;

    size_t frames() const { return stereo.size() / 2; }
};

// Throws std::runtime_error when the engine refuses the bytes. The instruments listed (0-based)
// are muted, and every channel but those in `soloChannels` (0-based) when any are given.
Rendering render(const std::vector<std::uint8_t>& module, const std::vector<int>& mutedInstruments = {},
                 const std::vector<int>& soloChannels = {});

// The same rendering handed to `sink` a piece at a time, kept nowhere.
void render(const std::vector<std::uint8_t>& module, const std::vector<int>& soloChannels,
            const std::function<void(const float* stereo, size_t frames)>& sink);

// `seconds` of one note struck alone at full volume on `instrument` (0-based; a sample when the
// module has no instruments), `note` 0..119 with 60 middle C, every channel of the song muted.
std::vector<float> renderNote(const std::vector<std::uint8_t>& module, int instrument, int note, double seconds);

// Mean square of the K-weighted signal per 100 ms step, the channels summed with the weights
// given.
std::vector<double> loudnessSteps(const std::vector<float>& stereo, int sampleRate, double leftWeight = 1,
                                  double rightWeight = 1);

// Integrated loudness in LUFS of interleaved stereo at `rate`; -70 or below reads as -inf.
double integratedLoudness(const std::vector<float>& stereo, int sampleRate);

struct Figures {
    double seconds = 0;
    double peakDb = 0;              // dBFS of the largest sample
    double lufs = 0;
    double longestSilence = 0;      // seconds; runs of 50 ms windows below -50 dBFS RMS, the
                                    // last second of the song not counted
    double leadingSilence = 0;      // seconds of such windows at the start
    double dcOffset = 0;            // largest channel mean, full scale 1
    double endPeakDb = -200;        // dBFS peak of the last 20 ms: a note cut off by the end shows here
};
Figures measure(const std::vector<float>& stereo, int sampleRate);

// The length libxmp (the engine of the `xmp` player) gives the module, in seconds; negative when
// libxmp cannot load it.
double xmpSeconds(const std::vector<std::uint8_t>& module);

// Everything known about one module file and what it fails of the album's floors: the file's
// form, size, loading in both engines, length, level, loudness, silences, DC and content.
struct TrackReport {
    std::string name;
    size_t bytes = 0;
    Rendering rendering;
    Figures figures;
    double xmpSeconds = -1;
    std::string key;         // from the message's "Key: ..., N BPM." line
    int tempo = 0;           // the header's initial tempo
    std::vector<std::string> problems;
};
TrackReport checkTrack(const std::string& name, const std::vector<std::uint8_t>& module);

// What the eight tracks fail together: total length, loudness spread, shared key and tempo.
std::vector<std::string> checkAlbum(const std::vector<TrackReport>& tracks);

// The album table: a header and one line a track.
std::string tableHeader();
std::string tableRow(const TrackReport& track);

}  // namespace albumcheck
