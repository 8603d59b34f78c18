// Kaiser-windowed sinc design of the polyphase resampler (see the header). The design uses only
// IEEE basic arithmetic and the portable series, so the table is the same on every target.
#include "dsp/resampler.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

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

// x with a * x = 1 (mod m), for a prime to m; 0 for m = 1.
uint64_t modularInverse(uint64_t a, uint64_t m) {
  int64_t oldR = static_cast<int64_t>(a), r = static_cast<int64_t>(m), oldX = 1, x = 0;
  while (r != 0) {
    int64_t quotient = oldR / r, next = oldR - quotient * r;
    oldR = r, r = next;
    next = oldX - quotient * x;
    oldX = x, x = next;
  }
  int64_t inverse = oldX % static_cast<int64_t>(m);
  return static_cast<uint64_t>(inverse < 0 ? inverse + static_cast<int64_t>(m) : inverse);
}

// Rounds every row of the design at `bits` fractional bits. False, leaving the table partly
// written, when a coefficient would not fit or a row's magnitudes would come near 32-bit sums at
// that precision: fifteen bits need every coefficient below 0.99 and every row's magnitudes
// below 1.9 in sum.
bool roundRows(ResamplerFilter* filter, int32_t bits) {
  const int32_t taps = filter->span, unity = 1 << bits, lead = filter->taps - filter->span;
  const double centre = taps / 2.0, halfWidth = taps / 2.0;
  const KaiserWindow window = kaiserWindow(0.1102 * (kStopbandDb - 8.7));
  double values[kResamplerMaxTaps];
  for (int32_t phase = 0; phase < filter->phases; ++phase) {
    double fraction = static_cast<double>(phase) / filter->phases, absSum = 0;
    for (int32_t i = 0; i < taps; ++i) {
      // Distance from the output instant back to native sample n - (taps - 1 - i), against the
      // centre; the row runs from the oldest sample to the newest.
      double offset = fraction + (taps - 1 - i) - centre;
      values[i] = kaiserWindowedSinc(offset, 2 * filter->cutoff, halfWidth, window);
      if (bits == 15 && !(values[i] < 0.99)) return false;
      absSum += values[i] < 0 ? -values[i] : values[i];
    }
    if (bits == 15 && !(absSum < 1.9)) return false;
    int16_t* row = filter->coefficients + static_cast<size_t>(filter->rowOfPhase[phase]) * filter->taps;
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

namespace {

// Adds one frame, both sides, to `out`: the frame resamplerDotStereo gives. `Groups`, when not
// 0, is the row length in 8-tap groups known when compiling, so that the groups are laid out
// in a row with no loop around them; the loop's counting otherwise costs about what the sums do.
template <int Groups>
inline void addFrame(const int16_t* left, const int16_t* right, const int16_t* coefficients, int32_t taps, int32_t bits,
                     int32_t* out) {
#ifdef __SSE2__
  const int32_t length = Groups ? Groups * 8 : taps;
  // Eight products at a time summed in pairs, as resamplerDotStereo's vector code does; the
  // two sides' sums are folded together once, at the end.
  __m128i sumLeft = _mm_setzero_si128(), sumRight = _mm_setzero_si128();
  for (int32_t i = 0; i < length; i += 8) {
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(coefficients + i));
    sumLeft = _mm_add_epi32(sumLeft, _mm_madd_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(left + i)), c));
    sumRight = _mm_add_epi32(sumRight, _mm_madd_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(right + i)), c));
  }
  __m128i sums = _mm_add_epi32(_mm_unpacklo_epi32(sumLeft, sumRight), _mm_unpackhi_epi32(sumLeft, sumRight));
  sums = _mm_add_epi32(sums, _mm_unpackhi_epi64(sums, sums));  // left, right in the low lanes
  sums = _mm_sra_epi32(_mm_add_epi32(sums, _mm_set1_epi32(1 << (bits - 1))), _mm_cvtsi32_si128(bits));
  __m128i* frame = reinterpret_cast<__m128i*>(out);
  _mm_storel_epi64(frame, _mm_add_epi32(_mm_loadl_epi64(frame), sums));
#else
  // The length as it stands at run time: GCC turns the loop of a constant length into scalar code.
  int32_t sampleLeft, sampleRight;
  resamplerDotStereo(left, right, coefficients, taps, bits, &sampleLeft, &sampleRight);
  out[0] += sampleLeft;
  out[1] += sampleRight;
#endif
}

template <int Groups>
int32_t addFrames(const ResamplerFilter& sharedFilter, const ResamplerStep& sharedStep, const int16_t* left,
                  const int16_t* right, ptrdiff_t end, ResamplerCursor* cursor, int32_t* out, int32_t frames) {
  // Local copies, which the stores to `out` cannot reach: the compiler keeps them in registers.
  const ResamplerFilter filter = sharedFilter;
  const ResamplerStep step = sharedStep;
  ResamplerCursor at = *cursor;
  int32_t made = 0;
  for (; made < frames && at.newest < end; ++made) {
    const ptrdiff_t oldest = at.newest - filter.taps + 1;
    addFrame<Groups>(left + oldest, right + oldest, resamplerPhase(filter, at.fraction), filter.taps,
                     filter.coefficientBits, out + 2 * made);
    resamplerAdvance(step, &at);
  }
  *cursor = at;
  return made;
}

using FrameLoop = int32_t (*)(const ResamplerFilter&, const ResamplerStep&, const int16_t*, const int16_t*, ptrdiff_t,
                              ResamplerCursor*, int32_t*, int32_t);

// The row lengths of the three clock dividers at 44.1 kHz, each with its own loop.
constexpr struct {
  int32_t taps;
  FrameLoop loop;
} kFixedLoops[] = {{40, addFrames<5>}, {72, addFrames<9>}, {112, addFrames<14>}};

}  // namespace

int32_t resamplerAddFrames(const ResamplerFilter& filter, const ResamplerStep& step, const int16_t* left,
                           const int16_t* right, ptrdiff_t end, ResamplerCursor* cursor, int32_t* out, int32_t frames) {
  FrameLoop loop = addFrames<0>;
  for (const auto& fixed : kFixedLoops) {
    if (fixed.taps == filter.taps) loop = fixed.loop;
  }
  return loop(filter, step, left, right, end, cursor, out, frames);
}

bool resamplerPrepare(ResamplerFilter* filter, uint32_t clock, uint32_t divider, uint32_t outputRate) {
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

  size_t count = static_cast<size_t>(filter->phases) * static_cast<size_t>(filter->taps);
  void* memory = std::malloc(count * sizeof(int16_t) + static_cast<size_t>(filter->phases) * sizeof(uint16_t));
  if (!memory) return false;  // the step stays: time is still kept
  filter->table = static_cast<int16_t*>(memory);
  filter->rowOfPhase = reinterpret_cast<uint16_t*>(filter->table + count);
  // With a phase for every fraction, frame k + 1 is at phase p + remainder (mod denominator):
  // row k of phase p = k * remainder holds it, found through the remainder's inverse. Coarser
  // phases keep their own order.
  const uint64_t phases = static_cast<uint64_t>(filter->phases);
  const uint64_t inverse = phases == filter->stepDenominator
                               ? modularInverse(filter->stepNumerator % filter->stepDenominator, filter->stepDenominator)
                               : 1;
  for (uint64_t phase = 0; phase < phases; ++phase)
    filter->rowOfPhase[phase] = static_cast<uint16_t>(phase * inverse % phases);
  return true;
}

void resamplerDesign(ResamplerFilter* filter) {
  if (!filter->table || filter->coefficients) return;
  filter->coefficients = filter->table;
  // Fifteen fractional bits where every coefficient fits and the sums stay far from 32 bits.
  filter->coefficientBits = 15;
  if (!roundRows(filter, 15)) {
    filter->coefficientBits = 14;
    roundRows(filter, 14);
  }
}

bool resamplerBuild(ResamplerFilter* filter, uint32_t clock, uint32_t divider, uint32_t outputRate) {
  if (!resamplerPrepare(filter, clock, divider, outputRate)) return false;
  resamplerDesign(filter);
  return true;
}

void resamplerFree(ResamplerFilter* filter) {
  std::free(filter->table);
  *filter = ResamplerFilter{};
}

bool resamplerCopy(ResamplerFilter* to, const ResamplerFilter& from) {
  *to = from;
  to->table = nullptr;
  to->coefficients = nullptr;
  if (from.table == nullptr) return false;
  const size_t count = static_cast<size_t>(from.phases) * static_cast<size_t>(from.taps);
  to->table = static_cast<int16_t*>(std::malloc(count * sizeof(int16_t)));
  if (to->table == nullptr) return false;
  if (from.coefficients != nullptr) {
    std::memcpy(to->table, from.coefficients, count * sizeof(int16_t));
    to->coefficients = to->table;
  }
  return true;
}

}  // namespace dsp
