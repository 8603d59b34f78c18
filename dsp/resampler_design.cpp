// The resampler's filter design (see the header). It uses only IEEE basic arithmetic and the
// portable series, so the rows come out the same on every target, and at build time as at run
// time.
#include "dsp/resampler_design.h"

#include <cmath>
#include <cstddef>

#include "dsp/output_rate.h"
#include "dsp/portable_math.h"
#include "dsp/windowed_sinc.h"

namespace dsp {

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

// Rounds every row of the design at `bits` fractional bits. False, leaving the table partly
// written, when a coefficient would not fit or a row's magnitudes would come near 32-bit sums at
// that precision: fifteen bits need every coefficient below 0.99 and every row's magnitudes
// below 1.9 in sum.
bool roundRows(const ResamplerFilter& plan, int32_t bits, int16_t* rows) {
  const int32_t taps = plan.span, unity = 1 << bits, lead = plan.taps - plan.span;
  const double centre = taps / 2.0, halfWidth = taps / 2.0;
  const KaiserWindow window = kaiserWindow(0.1102 * (kStopbandDb - 8.7));
  double values[kResamplerMaxTaps];
  for (int32_t phase = 0; phase < plan.phases; ++phase) {
    double fraction = static_cast<double>(phase) / plan.phases, absSum = 0;
    for (int32_t i = 0; i < taps; ++i) {
      // Distance from the output instant back to native sample n - (taps - 1 - i), against the
      // centre; the row runs from the oldest sample to the newest.
      double offset = fraction + (taps - 1 - i) - centre;
      values[i] = kaiserWindowedSinc(offset, 2 * plan.cutoff, halfWidth, window);
      if (bits == 15 && !(values[i] < 0.99)) return false;
      absSum += values[i] < 0 ? -values[i] : values[i];
    }
    if (bits == 15 && !(absSum < 1.9)) return false;
    int16_t* row = rows + static_cast<size_t>(phase) * static_cast<size_t>(plan.taps);
    for (int32_t i = 0; i < lead; ++i) row[i] = 0;
    row += lead;
    int32_t sum = 0, peak = 0;
    for (int32_t i = 0; i < taps; ++i) {
      row[i] = static_cast<int16_t>(std::floor(values[i] * unity + 0.5));
      sum += row[i];
      if (row[i] > row[peak]) peak = i;
    }
    row[peak] = static_cast<int16_t>(row[peak] + unity - sum);  // exact unity gain at DC
  }
  return true;
}

}  // namespace

bool resamplerPlan(ResamplerFilter* filter, uint32_t clock, uint32_t divider, uint32_t outputRate) {
  *filter = ResamplerFilter{};
  if (clock == 0 || divider == 0 || outputRate == 0) return false;
  uint64_t numerator = clock, denominator = static_cast<uint64_t>(divider) * outputRate;
  uint64_t common = greatestCommonDivisor(numerator, denominator);
  numerator /= common;
  denominator /= common;
  if (denominator > kResamplerMaxStepDenominator || numerator / denominator >= kResamplerMaxStep) return false;
  filter->stepNumerator = static_cast<uint32_t>(numerator);
  filter->stepDenominator = static_cast<uint32_t>(denominator);

  double nativeRate = static_cast<double>(clock) / divider;
  double lower = nativeRate < outputRate ? nativeRate : outputRate;
  double transition = (1 - 2 * kPassbandShare) * lower / nativeRate;  // cycles per native sample
  filter->cutoff = 0.5 * lower / nativeRate;
  // Capped before it becomes an integer: a ratio far from 1 asks for more taps than an int holds.
  const double wanted = std::ceil((kStopbandDb - 8) / (2.285 * 2 * kPi * transition));
  int32_t taps = wanted < kResamplerMaxTaps ? (static_cast<int32_t>(wanted) + 3) & ~3 : kResamplerMaxTaps;
  filter->span = taps;
  filter->taps = (taps + 7) & ~7;  // whole groups for the dot product; the lead taps are 0
  filter->phases = static_cast<int32_t>(filter->stepDenominator < kMaxPhases ? filter->stepDenominator : kMaxPhases);
  return true;
}

int32_t resamplerDesignRows(const ResamplerFilter& plan, int16_t* rows) {
  if (roundRows(plan, 15, rows)) return 15;
  roundRows(plan, 14, rows);
  return 14;
}

}  // namespace dsp
