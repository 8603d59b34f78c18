// The OPN2's and the OPM's output stages against their rules written plainly, for every sum
// the engine can hand them and beyond: the OPN2's average of six slots, trunc(sum x 8192 / 390)
// (one multiplication in the chip), and the YM3012's word, which keeps 9 bits below the highest
// significant one (a bit count in the chip).
#include <gtest/gtest.h>

#include <vector>

#include "ym2151/ym3012_output.h"
#include "ym2612/opn2_output.h"

namespace {

int16_t saturated(int32_t v) { return int16_t(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }

std::vector<int32_t> sumsFrom(int32_t first, int32_t last) {
  std::vector<int32_t> sums;
  for (int32_t sum = first; sum <= last; ++sum) sums.push_back(sum);
  return sums;
}

}  // namespace

TEST(FmChipOutput, Opn2AveragesItsSixSlots) {
  const std::vector<int32_t> sums = sumsFrom(-1560, 1560);  // six slots of -260 ... +260
  std::vector<int16_t> out(sums.size());
  ym2612::opn2Output(sums.data(), out.data(), int(out.size()));
  for (size_t i = 0; i < sums.size(); ++i) ASSERT_EQ(out[i], saturated(sums[i] * 8192 / 390)) << sums[i];
  EXPECT_EQ(out[24 + 1560], ym2612::kSilence);
}

TEST(FmChipOutput, Ym3012KeepsNineBitsBelowTheHighest) {
  const std::vector<int32_t> sums = sumsFrom(-70000, 70000);
  std::vector<int16_t> out(sums.size());
  ym2151::ym3012Output(sums.data(), out.data(), int(out.size()));
  for (size_t i = 0; i < sums.size(); ++i) {
    const int32_t value = saturated(sums[i]);
    const int32_t magnitude = value >= 0 ? value : -value - 1;
    int highest = -1;
    for (int bit = 0; bit < 16; ++bit) {
      if (magnitude >> bit) highest = bit;
    }
    const int dropped = highest > 8 ? highest - 8 : 0;
    ASSERT_EQ(out[i], int16_t(value & ~((1 << dropped) - 1))) << sums[i];
  }
  const int32_t carrier[2] = {8168, -8168};
  int16_t word[2];
  ym2151::ym3012Output(carrier, word, 2);
  EXPECT_EQ(word[0], 8160);
  EXPECT_EQ(word[1], -8176);
}
