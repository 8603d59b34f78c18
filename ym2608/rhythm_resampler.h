// Band-limited interpolation of a rhythm sample played at its own rate into the chip's native
// rate: a Kaiser-windowed sinc in 256 phases. 16 taps when the sample's rate is at most the
// native rate; above it the cutoff moves down to the native Nyquist frequency and the kernel
// widens with the rate ratio, up to 32 taps.
#pragma once
#include <cstdint>

namespace ym2608 {

constexpr int kRhythmKernelMinTaps = 16;
constexpr int kRhythmKernelMaxTaps = 32;
constexpr int kRhythmKernelPhaseBits = 8;
constexpr int kRhythmKernelPhases = 1 << kRhythmKernelPhaseBits;
constexpr int kRhythmKernelCoefficientBits = 14;  // every phase's taps sum to 1 << 14

struct RhythmKernel {
  int32_t taps;    // even, kRhythmKernelMinTaps .. kRhythmKernelMaxTaps
  int16_t coefficients[kRhythmKernelPhases][kRhythmKernelMaxTaps];
};

// Builds the kernel for a sample of `sourceRate` Hz played at `targetRate` Hz.
void buildRhythmKernel(RhythmKernel* kernel, double sourceRate, double targetRate);

// The interpolated value between samples[index] and samples[index + 1] at `phase`
// (0 .. kRhythmKernelPhases - 1): taps reach from index + 1 - taps / 2 to index + taps / 2,
// zero outside the sample.
int32_t rhythmKernelAt(const RhythmKernel& kernel, const int16_t* samples, uint32_t length,
                       uint32_t index, uint32_t phase);

// A sum of coefficient-weighted samples back in the samples' scale, rounded to nearest.
inline int32_t rhythmKernelRounded(int32_t sum) {
  return (sum + (1 << (kRhythmKernelCoefficientBits - 1))) >> kRhythmKernelCoefficientBits;
}

// Taps before the interpolation point: the taps reach from index - before to index + taps / 2.
inline int32_t rhythmKernelTapsBefore(const RhythmKernel& kernel) { return kernel.taps / 2 - 1; }

// rhythmKernelAt for an index whose taps all lie inside the sample: `window` points at the
// sample under the first tap, index - rhythmKernelTapsBefore(kernel). Inline, for the mix's loop.
inline int32_t rhythmKernelInside(const RhythmKernel& kernel, const int16_t* window, uint32_t phase) {
  const int16_t* coefficients = kernel.coefficients[phase];
  int32_t sum = 0;
  // The common kernel gets a fixed count that the compiler vectorises (multiply-adds of pairs);
  // unrolled into single products first, it would not.
  if (kernel.taps == kRhythmKernelMinTaps) {
#pragma GCC unroll 1
    for (int tap = 0; tap < kRhythmKernelMinTaps; ++tap) sum += coefficients[tap] * window[tap];
  } else {
    for (int tap = 0; tap < kernel.taps; ++tap) sum += coefficients[tap] * window[tap];
  }
  return rhythmKernelRounded(sum);
}

}  // namespace ym2608
