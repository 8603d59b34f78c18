// The YM3012's output word (see the header).
#include "ym2151/ym3012_output.h"

#include "dsp/saturate.h"

namespace ym2151 {

namespace {

// The mantissa keeps the bits from the highest significant one down to 9 below it.
constexpr int kKeptBelow = 8;

// The bits dropped from `value`: with m = value for a value from 0 up and -value - 1 below,
// those below the highest bit of m >> 8 once it is 2 or more (m from 512 on), found by smearing
// that bit downwards: no count of leading zeros, so the loop over a block vectorises.
int16_t ym3012Word(int32_t sum) {
  const int32_t value = dsp::saturate16(sum);
  const int32_t magnitude = value ^ (value >> 31);
  int32_t smeared = magnitude >> kKeptBelow;
  smeared |= smeared >> 1;
  smeared |= smeared >> 2;
  smeared |= smeared >> 4;
  return static_cast<int16_t>(value & ~(smeared >> 1));
}

}  // namespace

void ym3012Output(const int32_t* sums, int16_t* out, int count) {
  for (int i = 0; i < count; ++i) out[i] = ym3012Word(sums[i]);
}

}  // namespace ym2151
