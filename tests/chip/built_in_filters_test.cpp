// The built-in output filters: the tables the build wrote are the rows the resampler designs at
// run time for every rate the module knows, the chips take them without designing, and the
// rates are the chips' own.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "dsp/built_in_filters.h"
#include "dsp/resampler_design.h"
#include "dsp/sample_kernel.h"
#include "opl/variant.h"
#include "sn76489/sn76489.h"
#include "ym2413/ym2413.h"
#include "ym2608/pc98_clock.h"
#include "ym2608/ym2608_chip.h"

namespace {

TEST(BuiltInFilters, EqualTheDesignAtRunTimeForEveryKnownRate) {
  for (const dsp::KnownRate& rate : dsp::kKnownRates) {
    SCOPED_TRACE(testing::Message() << rate.clock << " / " << rate.divider);
    dsp::ResamplerFilter plan;
    ASSERT_TRUE(dsp::resamplerPlan(&plan, rate.clock, rate.divider, dsp::kOutputRateHz));
    const dsp::BuiltInFilter* builtIn = dsp::findBuiltInFilter(plan, dsp::kOutputRateHz);
    ASSERT_NE(builtIn, nullptr);
    std::vector<int16_t> designed(static_cast<size_t>(plan.phases) * static_cast<size_t>(plan.taps));
    EXPECT_EQ(builtIn->coefficientBits, dsp::resamplerDesignRows(plan, designed.data()));
    EXPECT_TRUE(std::equal(designed.begin(), designed.end(), builtIn->rows));
    // Preparing takes the built-in rows: nothing allocated, nothing left to design.
    dsp::ResamplerFilter filter;
    ASSERT_TRUE(dsp::resamplerPrepare(&filter, rate.clock, rate.divider, dsp::kOutputRateHz));
    EXPECT_EQ(filter.table, nullptr);
    EXPECT_EQ(filter.coefficients, builtIn->rows);
    dsp::ResamplerFilter copy;
    EXPECT_TRUE(dsp::resamplerCopy(&copy, filter));
    EXPECT_EQ(copy.coefficients, builtIn->rows);
    dsp::resamplerFree(&copy);
    dsp::resamplerFree(&filter);
    // At another output rate the same clock is designed at run time.
    ASSERT_TRUE(dsp::resamplerPrepare(&filter, rate.clock, rate.divider, 48000));
    EXPECT_NE(filter.table, nullptr);
    EXPECT_EQ(filter.coefficients, nullptr);
    dsp::resamplerFree(&filter);
  }
}

TEST(BuiltInFilters, KnownRatesAreTheChipsOwn) {
  auto known = [](uint32_t clock, uint32_t divider) {
    for (const dsp::KnownRate& rate : dsp::kKnownRates) {
      if (rate.clock == clock && rate.divider == divider) return true;
    }
    return false;
  };
  for (uint32_t divider : ym2608::kPrescalerDividers) EXPECT_TRUE(known(ym2608::kPc98ChipClockHz, divider)) << divider;
  EXPECT_TRUE(known(3579545, sn76489::kClockDivider));
  EXPECT_TRUE(known(3579545, ym2413::kClockDivider));
  EXPECT_TRUE(known(3579545, opl::clockDivider(opl::Variant::Opl2)));
  EXPECT_TRUE(known(14318180, opl::clockDivider(opl::Variant::Opl3)));
}

}  // namespace

// The rhythm's kernel of ratio 1, built in, is the design's; samples at or below the native rate
// take it, and one above it is designed for its ratio.
TEST(BuiltInFilters, SampleKernelOfRatioOneIsTheDesign) {
  dsp::SampleKernel designed{}, built{};
  dsp::designSampleKernel(&designed, 1);
  EXPECT_EQ(dsp::kBuiltInSampleKernel.taps, designed.taps);
  EXPECT_EQ(0, std::memcmp(dsp::kBuiltInSampleKernel.coefficients, designed.coefficients, sizeof designed.coefficients));
  dsp::buildSampleKernel(&built, 44100, 3993600.0 / 72);
  EXPECT_EQ(0, std::memcmp(&built, &dsp::kBuiltInSampleKernel, sizeof built));
  dsp::buildSampleKernel(&built, 96000, 3993600.0 / 72);
  dsp::designSampleKernel(&designed, 96000 / (3993600.0 / 72));
  EXPECT_EQ(0, std::memcmp(&built, &designed, sizeof built));
  EXPECT_GT(built.taps, dsp::kBuiltInSampleKernel.taps);
}
