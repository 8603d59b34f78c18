// Level scaling by a volume amount (see the header).
#include "dsp/level_scale.h"

#include "dsp/portable_math.h"

namespace dsp {

namespace {

constexpr double kLn10 = 2.302585092994045684017991;

}  // namespace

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

int32_t fmVolumeQ14(int32_t amount) {
  if (amount > 20) amount = 20;
  return amount <= -192 ? 0 : scaleLevelByAmount(kUnityFmVolumeQ14, amount, INT32_MAX);
}

}  // namespace dsp
