// Band-limited interpolation of a rhythm sample played at its own rate into the chip's native
// rate: an 8-tap Kaiser-windowed sinc in 256 phases, with its cutoff lowered below the native
// Nyquist frequency when a sample's rate is above the native rate.
#pragma once
#include <cstdint>

constexpr int kRhythmKernelTaps = 8;
constexpr int kRhythmKernelPhaseBits = 8;
constexpr int kRhythmKernelPhases = 1 << kRhythmKernelPhaseBits;
constexpr int kRhythmKernelCoefficientBits = 14;  // every phase's taps sum to 1 << 14

struct RhythmKernel {
  int16_t taps[kRhythmKernelPhases][kRhythmKernelTaps];
};

// Builds the kernel for a sample of `sourceRate` Hz played at `targetRate` Hz.
void buildRhythmKernel(RhythmKernel* kernel, double sourceRate, double targetRate);

// The interpolated value between samples[index] and samples[index + 1] at `phase`
// (0 .. kRhythmKernelPhases - 1): taps reach from index - 3 to index + 4, zero outside the sample.
int32_t rhythmKernelAt(const RhythmKernel& kernel, const int16_t* samples, uint32_t length,
                   uint32_t index, uint32_t phase);
