// The OPN2's output (see the header), read from a table of every sum six slots can make.
#include "ym2612/opn2_output.h"

#include "dsp/saturate.h"

namespace ym2612 {

namespace {

// Six slots of -260 ... +260 (a clamped channel through the ladder).
constexpr int32_t kMostSum = 6 * 260;

struct OutputTable {
  int16_t value[2 * kMostSum + 1];
  // Division rounds towards 0. Only six channels at the clamp reach past 16 bits (+32768).
  OutputTable() {
    for (int32_t sum = -kMostSum; sum <= kMostSum; ++sum) value[sum + kMostSum] = dsp::saturate16(sum * 8192 / 390);
  }
};

const OutputTable& outputTable() {
  static const OutputTable table;
  return table;
}

}  // namespace

void opn2Output(const int32_t* sums, int16_t* out, int count) {
  const OutputTable& table = outputTable();
  for (int i = 0; i < count; ++i) {
    const int32_t sum = sums[i] < -kMostSum ? -kMostSum : sums[i] > kMostSum ? kMostSum : sums[i];
    out[i] = table.value[sum + kMostSum];
  }
}

}  // namespace ym2612
