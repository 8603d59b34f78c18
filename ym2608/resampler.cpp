// Kaiser-windowed sinc design of the polyphase resampler (see the header). The design uses only
// IEEE basic arithmetic and the portable series, so the table is the same on every target.
#include "ym2608/resampler.h"

#include <cmath>
#include <cstdlib>

#include "ym2608/portable_math.h"
#include "ym2608/rates.h"
#include "ym2608/windowed_sinc.h"

namespace {

// Passband edge relative to the lower of the two rates (18 kHz at 44.1 kHz).
constexpr double kPassbandShare = 18000.0 / kOutputRateHz;
// Design attenuation; with the coefficients' rounding the result stays above the 70 dB asked.
constexpr double kStopbandDb = 82.0;
// Output frames at one fractional position at most; finer ratios round the position.
constexpr uint64_t kMaxPhases = 4096;

uint64_t greatestCommonDivisor(uint64_t a, uint64_t b) {
  while (b) {
    uint64_t r = a % b;
    a = b;
    b = r;
  }
  return a;
}

}  // namespace

bool resamplerBuild(ResamplerFilter* filter, uint32_t clock, uint32_t divider, uint32_t outputRate) {
  *filter = ResamplerFilter{};
  if (clock == 0 || divider == 0 || outputRate == 0) return false;
  uint64_t numerator = clock, denominator = static_cast<uint64_t>(divider) * outputRate;
  uint64_t common = greatestCommonDivisor(numerator, denominator);
  filter->stepNumerator = numerator / common;
  filter->stepDenominator = denominator / common;

  double nativeRate = static_cast<double>(clock) / divider;
  double lower = nativeRate < outputRate ? nativeRate : outputRate;
  double transition = (1 - 2 * kPassbandShare) * lower / nativeRate;  // cycles per native sample
  double cutoff = 0.5 * lower / nativeRate;
  double beta = 0.1102 * (kStopbandDb - 8.7);
  int32_t taps = static_cast<int32_t>(std::ceil((kStopbandDb - 8) / (2.285 * 2 * kPi * transition)));
  taps = (taps + 3) & ~3;
  if (taps > kResamplerMaxTaps) taps = kResamplerMaxTaps;
  filter->taps = taps;
  filter->phases = static_cast<int32_t>(filter->stepDenominator < kMaxPhases ? filter->stepDenominator : kMaxPhases);

  size_t count = static_cast<size_t>(filter->phases) * static_cast<size_t>(taps);
  filter->coefficients = static_cast<int16_t*>(std::malloc(count * sizeof(int16_t)));
  double* design = static_cast<double*>(std::malloc(count * sizeof(double)));
  if (!filter->coefficients || !design) {
    std::free(design);
    std::free(filter->coefficients);
    filter->coefficients = nullptr;  // the step stays: time is still kept without a filter
    return false;
  }
  double centre = taps / 2.0, halfWidth = taps / 2.0, largest = 0, largestAbsSum = 0;
  for (int32_t phase = 0; phase < filter->phases; ++phase) {
    double fraction = static_cast<double>(phase) / filter->phases, absSum = 0;
    for (int32_t i = 0; i < taps; ++i) {
      // Distance from the output instant back to native sample n - (taps - 1 - i), against the
      // centre; the row runs from the oldest sample to the newest.
      double offset = fraction + (taps - 1 - i) - centre;
      double value = kaiserWindowedSinc(offset, 2 * cutoff, halfWidth, beta);
      design[static_cast<size_t>(phase) * taps + i] = value;
      largest = value > largest ? value : largest;
      absSum += value < 0 ? -value : value;
    }
    largestAbsSum = absSum > largestAbsSum ? absSum : largestAbsSum;
  }
  // Fifteen fractional bits where every coefficient fits and the sums stay far from 32 bits.
  filter->coefficientBits = largest < 0.99 && largestAbsSum < 1.9 ? 15 : 14;
  const int32_t unity = 1 << filter->coefficientBits;
  for (int32_t phase = 0; phase < filter->phases; ++phase) {
    int16_t* row = filter->coefficients + static_cast<size_t>(phase) * taps;
    const double* values = design + static_cast<size_t>(phase) * taps;
    int32_t sum = 0, peak = 0;
    for (int32_t i = 0; i < taps; ++i) {
      row[i] = static_cast<int16_t>(std::floor(values[i] * unity + 0.5));
      sum += row[i];
      if (row[i] > row[peak]) peak = i;
    }
    row[peak] = static_cast<int16_t>(row[peak] + unity - sum);  // exact unity gain at DC
  }
  std::free(design);
  return true;
}

void resamplerFree(ResamplerFilter* filter) {
  std::free(filter->coefficients);
  *filter = ResamplerFilter{};
}
