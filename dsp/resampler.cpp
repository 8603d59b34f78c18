// The polyphase resampler (see the header): its filters, built in or designed into a table of
// their own, and the frame loop.
#include "dsp/resampler.h"

#include <cstdlib>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "dsp/built_in_filters.h"
#include "dsp/resampler_design.h"

namespace dsp {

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
  if (!resamplerPlan(filter, clock, divider, outputRate)) return false;
  if (const BuiltInFilter* builtIn = findBuiltInFilter(*filter, outputRate)) {
    filter->coefficients = builtIn->rows;
    filter->coefficientBits = builtIn->coefficientBits;
    return true;
  }
  const size_t count = static_cast<size_t>(filter->phases) * static_cast<size_t>(filter->taps);
  filter->table = static_cast<int16_t*>(std::malloc(count * sizeof(int16_t)));
  return filter->table != nullptr;  // without it the step stays: time is still kept
}

void resamplerDesign(ResamplerFilter* filter) {
  if (!filter->table || filter->coefficients) return;
  filter->coefficientBits = resamplerDesignRows(*filter, filter->table);
  filter->coefficients = filter->table;
}

const BuiltInFilter* findBuiltInFilter(const ResamplerFilter& plan, uint32_t outputRate) {
  for (int32_t i = 0; i < kBuiltInFilterCount; ++i) {
    const BuiltInFilter& filter = kBuiltInFilters[i];
    if (filter.outputRate == outputRate && filter.stepNumerator == plan.stepNumerator &&
        filter.stepDenominator == plan.stepDenominator && filter.taps == plan.taps && filter.phases == plan.phases)
      return &filter;
  }
  return nullptr;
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
  // A built-in filter's rows are shared; a designed one's are copied, or left to be designed.
  if (from.table == nullptr) return from.coefficients != nullptr;
  to->coefficients = nullptr;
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
