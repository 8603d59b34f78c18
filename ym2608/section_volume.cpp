// Volume rules shared by the SSG, rhythm and ADPCM-B blocks (see the header).
#include "ym2608/section_volume.h"

#include "ym2608/portable_math.h"

namespace ym2608 {

namespace {

constexpr double kLn2 = 0.6931471805599453094172321;
constexpr double kLn10 = 2.302585092994045684017991;

// 2^(-k/8) in 1/65536 units for k = 0..7, built once.
struct StepMantissas {
  int32_t value[8];
  StepMantissas() {
    for (int k = 0; k < 8; ++k) value[k] = static_cast<int32_t>(portableExp(-kLn2 * k / 8) * 65536 + 0.5);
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

int32_t scaleLevelByAmount(int32_t level, int32_t amount, int32_t ceiling) {
  if (level <= 0 || amount == 0) return level < ceiling ? level : ceiling;
  // 10^(amount/40) = 10^decades * 10^(rest/40) with 0 <= rest < 40, so that whole decades are
  // exact powers of ten and -40, -80 ... divide levels exactly.
  int32_t decades = amount >= 0 ? amount / 40 : -((-static_cast<int64_t>(amount) + 39) / 40);
  int32_t rest = static_cast<int32_t>(amount - static_cast<int64_t>(decades) * 40);
  double scaled = level * portableExp(kLn10 * rest / 40);
  int32_t magnitude = decades < 0 ? -decades : decades;
  if (magnitude > 22) return decades > 0 ? ceiling : 0;  // beyond the exact powers of ten
  double power = 1;
  for (int32_t i = 0; i < magnitude; ++i) power *= 10;
  scaled = decades >= 0 ? scaled * power : scaled / power;
  if (scaled >= static_cast<double>(ceiling)) return ceiling;
  return static_cast<int32_t>(scaled);
}

}  // namespace ym2608
