// Volume rules of the rhythm and ADPCM-B blocks (see the header).
#include "ym2608/section_volume.h"

#include "dsp/portable_math.h"

namespace ym2608 {

namespace {

// 2^(-k/8) in 1/65536 units for k = 0..7, built once.
struct StepMantissas {
  int32_t value[8];
  StepMantissas() {
    for (int k = 0; k < 8; ++k) value[k] = static_cast<int32_t>(dsp::portableExp(-dsp::kLn2 * k / 8) * 65536 + 0.5);
  }
};

const StepMantissas& stepMantissas() {
  static const StepMantissas table;
  return table;
}

}  // namespace

int32_t volumeAmountToSteps(int32_t amount) {
  int64_t attenuation = -static_cast<int64_t>(amount < 20 ? amount : 20);
  return static_cast<int32_t>(2 * attenuation / 3);  // C++ division truncates toward zero
}

StepGain stepGain(int32_t steps) {
  if (steps < -128) steps = -128;
  if (steps >= 47 * 8) return StepGain{0, 0};
  // Arithmetic shift: negative steps lower the shift below 16, raising the gain above 1.
  return StepGain{stepMantissas().value[steps & 7], 16 + (steps >> 3)};
}

}  // namespace ym2608
