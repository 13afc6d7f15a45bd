#pragma once
// Small Impulse Tracker modules written by the tests themselves: one looping single-cycle sample
// (sine or square) on up to three channels, fixed tempo, patterns played once in order.
#include <cstdint>
#include <vector>

struct TestNote {
    int row = 0;       // counted over the whole song: row r lies in pattern r / rowsPerPattern
    int channel = 0;   // 0 hard left, 1 hard right, 2 centre
    int note = 60;     // 0..119 (60 sounds at 440 Hz), or noteCut
    int volume = 64;   // 0..64
};

struct TestModuleSpec {
    static constexpr int noteCut = 254;
    enum class Wave { Sine, Square };

    int patterns = 1;
    int rowsPerPattern = 64;
    int speed = 6;     // ticks a row
    int tempo = 125;   // a row lasts speed * 2.5 / tempo seconds
    int mixVolume = 64;     // a full-volume note peaks at 0.5 hard left or right, 0.25 centred
    Wave wave = Wave::Sine;
    std::vector<TestNote> notes;

    double rowSeconds() const { return speed * 2.5 / tempo; }
    double seconds() const { return rowSeconds() * patterns * rowsPerPattern; }
};

std::vector<std::uint8_t> makeTestModule(const TestModuleSpec& spec);

// One note held on `channel` from the first row to the end of the song.
TestModuleSpec sustainedTone(int patterns, int channel = 2);
