// The output filters of the native rates the module knows, and the sample kernel of recorded
// samples at or below a native rate, designed when the module is built
// (dsp/built_in/write_built_in_filters.cpp, with the library's own design code) and kept as
// read-only tables inside it: a chip at one of these rates starts without designing its filter,
// which takes from 2 ms (the OPM's) to 70 ms (the DCSG's) of CPU, nor its rhythm kernel (about
// half a millisecond), and every chip reads the one table. Any other rate is designed at run time,
// into a table of the chip's own.
#pragma once
#include <cstdint>

#include "dsp/output_rate.h"
#include "dsp/resampler.h"
#include "dsp/sample_kernel.h"

namespace dsp {

// A native rate, as a chip's clock and its clocks per native sample.
struct KnownRate {
  uint32_t clock;
  uint32_t divider;
};

// The rates given filters at build time, each to kOutputRateHz: the PC-98 YM2608 in its three
// prescaler modes, then the common clocks of the further chips. The OPL3 at 14318180 / 288 runs
// at the OPLL's rate, 3579545 / 72, and shares its filter.
constexpr KnownRate kKnownRates[] = {
    {3993600, 72},    // YM2608, prescaler 1/6 (after a reset)
    {3993600, 36},    // YM2608, prescaler 1/3
    {3993600, 24},    // YM2608, prescaler 1/2
    {3579545, 16},    // SN76489 (DCSG)
    {3579545, 72},    // YM2413 (OPLL), YM3526, YM3812 (OPL2)
    {14318180, 288},  // YMF262 (OPL3)
    {4000000, 64},    // YM2151 (OPM)
    {7670453, 144},   // YM2612 (OPN2)
};

// One built-in filter: the rows resamplerDesignRows gives for the plan of its rates, found by the
// output rate and the step in lowest terms (equal steps mean equal native rates, and so equal
// designs), the taps and phases checked too.
struct BuiltInFilter {
  uint32_t outputRate;
  uint32_t stepNumerator;
  uint32_t stepDenominator;
  int32_t taps;
  int32_t phases;
  int32_t coefficientBits;
  const int16_t* rows;
};

// Written by the build (built_in_filters.cpp in the build folder): one entry per distinct step.
extern const BuiltInFilter kBuiltInFilters[];
extern const int32_t kBuiltInFilterCount;

// The built-in filter for a planned filter to `outputRate`, or null.
const BuiltInFilter* findBuiltInFilter(const ResamplerFilter& plan, uint32_t outputRate);

// The sample kernel of ratio 1 (designSampleKernel's), which every recorded sample at or below a
// chip's native rate plays through: the YM2608's rhythm samples at every prescaler.
extern const SampleKernel kBuiltInSampleKernel;

}  // namespace dsp
