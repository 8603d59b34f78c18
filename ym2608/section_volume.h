// Section volumes of the rhythm and ADPCM-B blocks: amounts in half-decibel units (louder when
// positive) turned into the chip's attenuation steps of 0.75 dB, and the fixed-point gain of a
// number of steps.
#pragma once
#include <cstdint>

namespace ym2608 {

// From this many attenuation steps on, a rhythm or ADPCM section (or instrument) is silent.
constexpr int32_t kSilentSteps = 128;

// Attenuation steps for a volume amount: amounts above 20 act as 20 (the largest boost the chip
// takes), and the attenuation -amount counts trunc(2 * (-amount) / 3) steps, truncating toward
// zero: 20 gives -13 steps (+9.75 dB), -1 gives 0, -2 gives 1, -192 gives 128.
int32_t volumeAmountToSteps(int32_t amount);

// A gain of 2^(-steps/8) as value * mantissa >> shift. Zero steps is exactly the identity.
struct StepGain {
  int32_t mantissa;
  int32_t shift;
};
// steps below -128 act as -128; from 47 * 8 steps on the gain is 0.
StepGain stepGain(int32_t steps);
inline int32_t applyStepGain(int32_t value, StepGain gain) {
  return static_cast<int32_t>((static_cast<int64_t>(value) * gain.mantissa) >> gain.shift);
}
// applyStepGain for a 16-bit value, in 32 bits: the product of a 16-bit value and a mantissa of
// at most 65536 fits, and past 31 the arithmetic shift leaves the sign alone, as it does at 31.
inline int32_t applyStepGain16(int16_t value, StepGain gain) {
  const int32_t shift = gain.shift < 31 ? gain.shift : 31;
  return (static_cast<int32_t>(value) * gain.mantissa) >> shift;
}


}  // namespace ym2608
