// Volume rules shared by the sections: amounts to attenuation steps, the step gains' check
// values, the SSG's decibel scaling of a level, and the portable series functions they use.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "dsp/level_scale.h"
#include "dsp/portable_math.h"
#include "ym2608/section_volume.h"

using namespace ym2608;

namespace {

TEST(SectionVolume, AmountsToSteps) {
  struct Case {
    int32_t amount, steps;
  } cases[] = {{0, 0},     {20, -13},  {21, -13},   {100, -13}, {INT_MAX, -13}, {-1, 0},  {1, 0},
               {-2, 1},    {-10, 6},   {-191, 127}, {-192, 128}, {-193, 128},   {2, -1},
               {INT_MIN, 1431655765}};
  for (const Case& c : cases) EXPECT_EQ(volumeAmountToSteps(c.amount), c.steps) << c.amount;
}

TEST(SectionVolume, StepGainCheckValues) {
  const int32_t mantissas[8] = {65536, 60097, 55109, 50535, 46341, 42495, 38968, 35734};
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(stepGain(k).mantissa, mantissas[k]) << k;
    EXPECT_EQ(stepGain(k + 8).mantissa, mantissas[k]) << k;
    EXPECT_EQ(stepGain(k + 8).shift, 17) << k;
  }
  EXPECT_EQ(stepGain(-13).shift, 14);  // +9.75 dB: 2^(13/8) = 4 * 2^(-3/8)
  EXPECT_EQ(stepGain(-13).mantissa, mantissas[3]);
  for (int32_t value : {-32768, -1, 0, 1, 12345, 32767, INT_MAX / 2})
    EXPECT_EQ(applyStepGain(value, stepGain(0)), value);  // zero steps change nothing
  EXPECT_EQ(applyStepGain(32767, stepGain(8)), 16383);
  EXPECT_EQ(applyStepGain(32767, stepGain(1000)), 0);
  EXPECT_EQ(applyStepGain(1000, stepGain(-1000)), 1000 * 65536);  // boosts stop at -128 steps, 2^16
}

// The 32-bit gain for 16-bit values must give applyStepGain's integers for every value and every
// number of steps, from the largest boost to past silence.
TEST(SectionVolume, SixteenBitGainMatchesTheGeneralOne) {
  for (int32_t steps = -130; steps <= 47 * 8 + 2; ++steps) {
    const StepGain gain = stepGain(steps);
    for (int32_t value = INT16_MIN; value <= INT16_MAX; ++value) {
      if (applyStepGain16(int16_t(value), gain) != applyStepGain(value, gain))
        FAIL() << "value " << value << " at " << steps << " steps";
    }
  }
}

TEST(SectionVolume, LevelScaling) {
  struct Case {
    int32_t level, amount, scaled;
  } cases[] = {
      {16382, 0, 16382},     {16382, 40, 163820},  {16382, -40, 1638},  {16382, -80, 163},
      {369, -40, 36},        {100, -80, 1},        {16382, 10, 29131},  {16382, -10, 9212},
      {16382, 1, 17352},     {32, -1000, 0},       {0, 1000000, 0},     {16382, 1000000, 0x3FFFFFFF},
      {16382, INT_MAX, 0x3FFFFFFF}, {16382, INT_MIN, 0}, {16382, 360, 0x3FFFFFFF},
  };
  for (const Case& c : cases) EXPECT_EQ(dsp::scaleLevelByAmount(c.level, c.amount, 0x3FFFFFFF), c.scaled) << c.level << " " << c.amount;
}

TEST(PortableMath, AgreesWithTheLibrary) {
  for (double x = -40; x <= 40; x += 0.37) EXPECT_NEAR(dsp::portableExp(x) / std::exp(x), 1, 1e-12) << x;
  for (double x = -20; x <= 20; x += 0.013) EXPECT_NEAR(dsp::portableSinPi(x), std::sin(M_PI * x), 1e-12) << x;
  for (double x = 1e-6; x <= 1e6; x *= 1.37) EXPECT_NEAR(dsp::portableLog2(x), std::log2(x), 1e-12) << x;
  EXPECT_EQ(dsp::portableLog2(1), 0);
  EXPECT_EQ(dsp::portableLog2(0.125), -3);
  EXPECT_EQ(dsp::portableSinPi(3), 0);
  EXPECT_EQ(dsp::portableExp(0), 1);
  EXPECT_NEAR(dsp::portableBesselI0(7), 168.593908510289, 1e-9);
}

}  // namespace
