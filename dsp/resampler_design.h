// The Kaiser-windowed sinc design of the resampler's filters: a filter's step and sizes for a
// pair of rates, and its rows. Apart from the resampler itself, so that the build's own tool
// (write-built-in-filters) designs the built-in filters with this very code.
#pragma once
#include <cstdint>

#include "dsp/resampler.h"

namespace dsp {

// The filter for native rate clock / divider and the given output rate, without its rows: the
// step in lowest terms, the taps, span, phases and cutoff, nothing allocated (the rest of
// `filter` zero). False, with all of it zero, for a clock, divider or rate of 0 or a step past
// the cursor's bounds.
bool resamplerPlan(ResamplerFilter* filter, uint32_t clock, uint32_t divider, uint32_t outputRate);

// Designs every row of a planned filter into `rows` (phases x taps, phase p at p x taps) and
// gives the coefficients' fractional bits: 15 where every coefficient fits and the sums stay far
// from 32 bits, else 14.
int32_t resamplerDesignRows(const ResamplerFilter& plan, int16_t* rows);

}  // namespace dsp
