// The sample kernel's design (see sample_kernel.h). The coefficients are computed with the
// portable series functions, so every build target, and the build's own tool that writes the
// built-in kernel, hold the same integers.
#include <cmath>

#include "dsp/sample_kernel.h"
#include "dsp/windowed_sinc.h"

namespace dsp {

namespace {

constexpr double kKaiserBeta = 7.0;
// The passband ends a little below the lower Nyquist frequency, leaving room for the transition.
constexpr double kPassbandShare = 0.9;

// Taps at the window's edges and beyond weigh nothing.
double kernelAt(double distance, double halfWidth, double cutoff, const KaiserWindow& window) {
  double edge = distance / halfWidth;
  if (edge <= -1 || edge >= 1) return 0;
  return kaiserWindowedSinc(distance, cutoff, halfWidth, window);
}

}  // namespace

void designSampleKernel(SampleKernel* kernel, double ratio) {
  int taps = static_cast<int>(std::ceil(kSampleKernelMinTaps * ratio / 2)) * 2;
  kernel->taps = taps < kSampleKernelMaxTaps ? taps : kSampleKernelMaxTaps;
  const int before = kernel->taps / 2 - 1;  // taps at index - before ... index + taps / 2
  const double cutoff = kPassbandShare / ratio, halfWidth = kernel->taps / 2;
  const int32_t unity = 1 << kSampleKernelCoefficientBits;
  const KaiserWindow window = kaiserWindow(kKaiserBeta);
  for (int phase = 0; phase < kSampleKernelPhases; ++phase) {
    double fraction = static_cast<double>(phase) / kSampleKernelPhases;
    double weights[kSampleKernelMaxTaps] = {}, sum = 0;
    for (int tap = 0; tap < kernel->taps; ++tap) {
      weights[tap] = kernelAt(tap - before - fraction, halfWidth, cutoff, window);
      sum += weights[tap];
    }
    // Normalise each phase to unity gain at DC, putting the rounding remainder on the tap
    // nearest the interpolation point.
    int16_t* coefficients = kernel->coefficients[phase];
    int32_t total = 0;
    for (int tap = 0; tap < kSampleKernelMaxTaps; ++tap) {
      double scaled = weights[tap] / sum * unity;
      int32_t rounded = static_cast<int32_t>(scaled < 0 ? scaled - 0.5 : scaled + 0.5);
      coefficients[tap] = static_cast<int16_t>(rounded);
      total += rounded;
    }
    int nearest = fraction < 0.5 ? before : before + 1;
    coefficients[nearest] = static_cast<int16_t>(coefficients[nearest] + unity - total);
  }
}

}  // namespace dsp
