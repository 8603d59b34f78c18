// Band-limited conversion from the chip's native rate to the output rate: a windowed-sinc
// polyphase filter with an exact rational step, integer coefficients and integer arithmetic, so
// that every target computes the same samples.
#pragma once
#include <cstddef>
#include <cstdint>

namespace dsp {

// The filter for one ratio of native rate to output rate.
struct ResamplerFilter {
  int16_t* table;  // room for the coefficients of a filter designed at run time, allocated when
                   // it is prepared; null for a built-in one (built_in_filters.h)
  const int16_t* coefficients;  // the built-in rows, or the table once designed, else null:
                                // phases rows of taps, phase p at p x taps, oldest native sample
                                // first; each row sums to 1 << bits
  int32_t coefficientBits;  // 15, or 14 where a coefficient would not fit 15 bits
  int32_t taps;           // per row: a whole number of 8-sample groups
  int32_t span;           // the designed window's length; the taps before it are 0
  int32_t phases;
  // Native samples per output frame = stepNumerator / stepDenominator, in lowest terms; the
  // denominator at most kResamplerMaxStepDenominator, the step below kResamplerMaxStep.
  uint32_t stepNumerator;
  uint32_t stepDenominator;
  double cutoff;  // of the low-pass, in cycles per native sample
};

constexpr int32_t kResamplerMaxTaps = 256;
// The bounds on a step that keep a frame loop's cursor in 32 bits (see ResamplerCursor): a
// fraction and a remainder below 2^31 sum below 2^32, and an index into a history of at most a
// few thousand native samples stays below 2^31 when moved on by a step below 2^30. The finest
// step of the module's chips has a denominator of 288 x the output rate, and the coarsest a step
// of a few hundred native samples: a rate pair past these bounds is refused.
constexpr uint32_t kResamplerMaxStepDenominator = uint32_t{1} << 31;
constexpr uint32_t kResamplerMaxStep = uint32_t{1} << 30;

// The filter for native rate clock / divider and the given output rate: flat within 0.1 dB to
// 18/44.1 of the lower of the two rates, at least 70 dB down from the lower rate minus that edge,
// so nothing folds into the passband. Preparing sets the step and the size, and takes the
// built-in rows for a pair of rates the module knows, or else allocates the table (false when it
// cannot: without the memory it keeps the step, so that time is still kept; for a step past the
// bounds above it keeps nothing); designing computes the coefficients into the table, the costly
// part, and does nothing when they are there or the table is missing. Building does both.
bool resamplerPrepare(ResamplerFilter* filter, uint32_t clock, uint32_t divider, uint32_t outputRate);
void resamplerDesign(ResamplerFilter* filter);
bool resamplerBuild(ResamplerFilter* filter, uint32_t clock, uint32_t divider, uint32_t outputRate);
void resamplerFree(ResamplerFilter* filter);
// A copy of a prepared filter: the same built-in rows, or a table of its own with the designed
// coefficients when they are designed, far quicker than designing them again; false, with `to`
// holding the step and no rows, when memory cannot be had or `from` has none.
bool resamplerCopy(ResamplerFilter* to, const ResamplerFilter& from);

// Coefficients of the phase for an output frame that lies `fraction` / stepDenominator of a
// native sample after its latest native sample.
inline const int16_t* resamplerPhase(const ResamplerFilter& filter, uint32_t fraction) {
  const uint32_t phases = static_cast<uint32_t>(filter.phases);
  const uint32_t phase = phases == filter.stepDenominator
                             ? fraction
                             : static_cast<uint32_t>(uint64_t{fraction} * phases / filter.stepDenominator);
  return filter.coefficients + static_cast<size_t>(phase) * static_cast<size_t>(filter.taps);
}

// One output frame from `taps` consecutive 16-bit native samples of each side, starting with
// the oldest; `taps` is a whole number of 8-sample groups, as every filter's rows are. The sums
// of 16-bit products stay within 32 bits because no phase's coefficients add up to 2 in
// magnitude (checked when the filter is built), so the order of the additions does not matter.
inline void resamplerDotStereo(const int16_t* left, const int16_t* right, const int16_t* coefficients,
                               int32_t taps, int32_t bits, int32_t* outLeft, int32_t* outRight) {
  int32_t sumLeft = 0, sumRight = 0;
  // In groups of 8, so that the compiler's vector code needs no tail for odd lengths.
  for (int32_t group = 0; group < taps; group += 8) {
    for (int32_t i = group; i < group + 8; ++i) {
      sumLeft += left[i] * coefficients[i];
      sumRight += right[i] * coefficients[i];
    }
  }
  *outLeft = (sumLeft + (1 << (bits - 1))) >> bits;
  *outRight = (sumRight + (1 << (bits - 1))) >> bits;
}

// Native samples per output frame, whole + remainder / denominator: a filter's step, within its
// bounds.
struct ResamplerStep {
  uint32_t whole, remainder, denominator;
};

// Where the next output frame lies: its latest native sample (an index into a history of at
// most a few thousand samples, in the target's own word, as the pointer it is added to), and how
// far after that sample it falls, in 1/denominator, in 32 bits. The step's bounds keep both in
// 32 bits: a 32-bit target holds the whole cursor in two registers.
struct ResamplerCursor {
  ptrdiff_t newest;
  uint32_t fraction;
};

inline void resamplerAdvance(const ResamplerStep& step, ResamplerCursor* cursor) {
  cursor->fraction += step.remainder;
  cursor->newest += static_cast<ptrdiff_t>(step.whole);
  if (cursor->fraction >= step.denominator) {
    cursor->fraction -= step.denominator;
    ++cursor->newest;
  }
}

// Adds output frames (left, right pairs) to `out`, at most `frames` of them and only while a
// frame's latest native sample lies before `end` in the two sides' histories; each is
// resamplerDotStereo's at the cursor, which moves on by `step` per frame. A frame's oldest tap
// must lie in the history (cursor->newest >= filter.taps - 1). Returns the frames made.
int32_t resamplerAddFrames(const ResamplerFilter& filter, const ResamplerStep& step, const int16_t* left,
                           const int16_t* right, ptrdiff_t end, ResamplerCursor* cursor, int32_t* out, int32_t frames);

}  // namespace dsp
