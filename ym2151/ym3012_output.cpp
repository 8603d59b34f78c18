// The YM3012's output word (see the header).
#include "ym2151/ym3012_output.h"

#include "dsp/saturate.h"

namespace ym2151 {

namespace {

constexpr int kMantissaBits = 9;  // below the highest significant bit

int16_t ym3012Word(int32_t sum) {
  const int32_t value = dsp::saturate16(sum);
  const uint32_t magnitude = static_cast<uint32_t>(value >= 0 ? value : -value - 1);
  const int highest = magnitude == 0 ? -1 : 31 - __builtin_clz(magnitude);  // GCC and Clang, the two compilers
  const int dropped = highest > kMantissaBits - 1 ? highest - (kMantissaBits - 1) : 0;
  return static_cast<int16_t>(value & ~((1 << dropped) - 1));
}

}  // namespace

void ym3012Output(const int32_t* sums, int16_t* out, int count) {
  for (int i = 0; i < count; ++i) out[i] = ym3012Word(sums[i]);
}

}  // namespace ym2151
