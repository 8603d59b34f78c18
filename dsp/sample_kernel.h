// Band-limited interpolation of a recorded sample played at its own rate into a chip's native
// rate (the YM2608's rhythm instruments): a Kaiser-windowed sinc in 256 phases. 16 taps when the
// sample's rate is at most the native rate; above it the cutoff moves down to the native Nyquist
// frequency and the kernel widens with the rate ratio, up to 32 taps.
#pragma once
#include <cstdint>

namespace dsp {

constexpr int kSampleKernelMinTaps = 16;
constexpr int kSampleKernelMaxTaps = 32;
constexpr int kSampleKernelPhaseBits = 8;
constexpr int kSampleKernelPhases = 1 << kSampleKernelPhaseBits;
constexpr int kSampleKernelCoefficientBits = 14;  // every phase's taps sum to 1 << 14

struct SampleKernel {
  int32_t taps;    // even, kSampleKernelMinTaps .. kSampleKernelMaxTaps
  int16_t coefficients[kSampleKernelPhases][kSampleKernelMaxTaps];
};

// Builds the kernel for a sample of `sourceRate` Hz played at `targetRate` Hz: at or below the
// target rate every sample takes the one kernel of ratio 1, built in (built_in_filters.h).
void buildSampleKernel(SampleKernel* kernel, double sourceRate, double targetRate);
// Designs the kernel for a sample `ratio` (at least 1) times the target rate.
void designSampleKernel(SampleKernel* kernel, double ratio);

// The interpolated value between samples[index] and samples[index + 1] at `phase`
// (0 .. kSampleKernelPhases - 1): taps reach from index + 1 - taps / 2 to index + taps / 2,
// zero outside the sample.
int32_t sampleKernelAt(const SampleKernel& kernel, const int16_t* samples, uint32_t length,
                       uint32_t index, uint32_t phase);

// A sum of coefficient-weighted samples back in the samples' scale, rounded to nearest.
inline int32_t sampleKernelRounded(int32_t sum) {
  return (sum + (1 << (kSampleKernelCoefficientBits - 1))) >> kSampleKernelCoefficientBits;
}

// Taps before the interpolation point: the taps reach from index - before to index + taps / 2.
inline int32_t sampleKernelTapsBefore(const SampleKernel& kernel) { return kernel.taps / 2 - 1; }

// sampleKernelAt for an index whose taps all lie inside the sample: `window` points at the
// sample under the first tap, index - sampleKernelTapsBefore(kernel). Inline, for the mix's loop.
inline int32_t sampleKernelInside(const SampleKernel& kernel, const int16_t* window, uint32_t phase) {
  const int16_t* coefficients = kernel.coefficients[phase];
  int32_t sum = 0;
  for (int tap = 0; tap < kernel.taps; ++tap) sum += coefficients[tap] * window[tap];
  return sampleKernelRounded(sum);
}

}  // namespace dsp
