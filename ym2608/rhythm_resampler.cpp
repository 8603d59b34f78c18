// Rhythm resampling kernel (see the header). The coefficients are computed with the portable
// series functions, so both build targets hold the same integers.
#include "ym2608/rhythm_resampler.h"

#include <cmath>

#include "ym2608/portable_math.h"

namespace {

constexpr int kTapsBefore = kRhythmKernelTaps / 2 - 1;  // taps at index - 3 ... index + 4
constexpr double kHalfWidth = kRhythmKernelTaps / 2;
constexpr double kKaiserBeta = 6.0;
// The passband ends a little below the lower Nyquist frequency, leaving room for the transition.
constexpr double kPassbandShare = 0.9;

double kernelAt(double distance, double cutoff) {
  double edge = distance / kHalfWidth;
  if (edge <= -1 || edge >= 1) return 0;
  double window = portableBesselI0(kKaiserBeta * std::sqrt(1 - edge * edge)) / portableBesselI0(kKaiserBeta);
  double x = cutoff * distance;
  double sinc = x == 0 ? 1 : portableSinPi(x) / (3.141592653589793238462643 * x);
  return cutoff * sinc * window;
}

}  // namespace

void buildRhythmKernel(RhythmKernel* kernel, double sourceRate, double targetRate) {
  double ratio = sourceRate > targetRate && sourceRate > 0 ? targetRate / sourceRate : 1;
  double cutoff = kPassbandShare * ratio;
  const int32_t unity = 1 << kRhythmKernelCoefficientBits;
  for (int phase = 0; phase < kRhythmKernelPhases; ++phase) {
    double fraction = static_cast<double>(phase) / kRhythmKernelPhases;
    double weights[kRhythmKernelTaps], sum = 0;
    for (int tap = 0; tap < kRhythmKernelTaps; ++tap) {
      weights[tap] = kernelAt(tap - kTapsBefore - fraction, cutoff);
      sum += weights[tap];
    }
    // Normalise each phase to unity gain at DC, putting the rounding remainder on the tap
    // nearest the interpolation point.
    int32_t total = 0;
    for (int tap = 0; tap < kRhythmKernelTaps; ++tap) {
      double scaled = weights[tap] / sum * unity;
      int32_t rounded = static_cast<int32_t>(scaled < 0 ? scaled - 0.5 : scaled + 0.5);
      kernel->taps[phase][tap] = static_cast<int16_t>(rounded);
      total += rounded;
    }
    int nearest = fraction < 0.5 ? kTapsBefore : kTapsBefore + 1;
    kernel->taps[phase][nearest] = static_cast<int16_t>(kernel->taps[phase][nearest] + unity - total);
  }
}

int32_t rhythmKernelAt(const RhythmKernel& kernel, const int16_t* samples, uint32_t length,
                   uint32_t index, uint32_t phase) {
  const int16_t* taps = kernel.taps[phase];
  int32_t sum = 0;
  if (index >= static_cast<uint32_t>(kTapsBefore) && index + (kRhythmKernelTaps - kTapsBefore) <= length) {
    const int16_t* window = samples + index - kTapsBefore;
    for (int tap = 0; tap < kRhythmKernelTaps; ++tap) sum += taps[tap] * window[tap];
  } else {
    for (int tap = 0; tap < kRhythmKernelTaps; ++tap) {
      int64_t at = static_cast<int64_t>(index) + tap - kTapsBefore;
      if (at >= 0 && at < static_cast<int64_t>(length)) sum += taps[tap] * samples[at];
    }
  }
  return (sum + (1 << (kRhythmKernelCoefficientBits - 1))) >> kRhythmKernelCoefficientBits;
}
