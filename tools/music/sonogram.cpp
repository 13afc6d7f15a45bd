/*
 * Turns interleaved stereo samples into a palette PNG. Each pixel row is first mapped to a range
 * of FFT bins; then each column transforms one windowed slice and stores its mean power per row in
 * decibels. Shades are relative to the loudest point, so they are assigned in a second pass, once
 * every level is known.
 */
#include "sonogram.h"

#include "fft.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <memory>
#include <numbers>
#include <stdexcept>

namespace albumcheck {
namespace {

constexpr size_t fftSize = 4096;

constexpr int shades = 64;   // 90 dB in steps of about 1.4 dB keep the file small

// Black through violet and red to yellow and white, for 0..1.
png_color colour(double v) {
    static constexpr double stops[][3] = {{0, 0, 0}, {60, 10, 110}, {190, 40, 80}, {250, 140, 20}, {255, 250, 200}};
    v = std::clamp(v, 0.0, 1.0) * 4;
    // The cap matters at 1.0, where v becomes 4: segment 3 with f = 1 gives the last stop instead
    // of reading past it.
    const int i = std::min(3, static_cast<int>(v));
    const double f = v - i;
    auto mix = [&](int c) { return static_cast<png_byte>(std::lround(stops[i][c] + (stops[i + 1][c] - stops[i][c]) * f)); };
    return {mix(0), mix(1), mix(2)};
}

}  // namespace

void writeSpectrogram(const std::string& path, const std::vector<float>& stereo, int sampleRate, int width, int height) {
    const size_t frames = stereo.size() / 2;
    // Past this check frames - fftSize cannot wrap and width - 1 cannot be a zero divisor.
    if (frames < fftSize || width < 2 || height < 2) throw std::runtime_error(path + ": too little sound for a spectrogram");
    std::vector<double> window(fftSize);
    for (size_t i = 0; i < fftSize; ++i) window[i] = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) / fftSize);
    // The bins each pixel row covers.
    const double low = 30, high = std::min(20000.0, sampleRate / 2.0), binHz = static_cast<double>(sampleRate) / fftSize;
    std::vector<std::pair<size_t, size_t>> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        auto at = [&](double p) { return low * std::pow(high / low, p); };
        const double top = at(1 - static_cast<double>(y) / height), bottom = at(1 - static_cast<double>(y + 1) / height);
        const auto first = static_cast<size_t>(std::lround(bottom / binHz));
        // At 44100 Hz a bin spans about 10.8 Hz, so both edges of a low row can round to the same
        // bin. Taking at least one keeps the mean below from dividing by zero.
        rows[static_cast<size_t>(y)] = {first, std::max(first + 1, static_cast<size_t>(std::lround(top / binHz)))};
    }
    std::vector<double> level(static_cast<size_t>(width) * static_cast<size_t>(height));
    std::vector<std::complex<double>> x(fftSize);
    for (int col = 0; col < width; ++col) {
        // Column 0 starts at frame 0 and the last column's slice ends on the last frame.
        const size_t start = (frames - fftSize) * static_cast<size_t>(col) / static_cast<size_t>(width - 1);
        for (size_t i = 0; i < fftSize; ++i) x[i] = window[i] * (stereo[2 * (start + i)] + stereo[2 * (start + i) + 1]);
        dsp::fft(x);
        for (int y = 0; y < height; ++y) {
            const auto [a, b] = rows[static_cast<size_t>(y)];
            double p = 0;
            for (size_t k = a; k < b; ++k) p += std::norm(x[k]);
            // The mean keeps wide high rows comparable with narrow low ones; the tiny addend holds
            // silence at a finite -300 dB.
            level[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(col)] =
                10 * std::log10(p / static_cast<double>(b - a) + 1e-30);
        }
    }
    const double loudest = *std::max_element(level.begin(), level.end());
    std::vector<png_byte> pixels(level.size());
    // A point 30 dB under the loudest gets 60 / 90 * 63 = 42; 90 dB or more under gives 0.
    for (size_t i = 0; i < level.size(); ++i)
        pixels[i] = static_cast<png_byte>(std::clamp(std::lround((level[i] - loudest + 90) / 90 * (shades - 1)), 0L, shades - 1L));
    std::vector<png_color> palette;
    for (int i = 0; i < shades; ++i) palette.push_back(colour(static_cast<double>(i) / (shades - 1)));

    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file) throw std::runtime_error(path + ": cannot write");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // A null info covers both failed creations. Later libpng errors jump back here with a nonzero
    // result, and the throw closes the file through its owner.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        throw std::runtime_error(path + ": cannot write the picture");
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, palette.data(), shades);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) png_write_row(png, &pixels[static_cast<size_t>(y) * static_cast<size_t>(width)]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
}

}  // namespace albumcheck
