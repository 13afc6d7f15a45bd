#pragma once
// In-place radix-2 discrete Fourier transform; the size must be a power of two. The inverse
// leaves out the 1/n scale.
#include <complex>
#include <vector>

namespace dsp {

void fft(std::vector<std::complex<double>>& a, bool inverse = false);

}  // namespace dsp
