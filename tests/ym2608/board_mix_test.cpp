// The board's mix against the coupling capacitor taken one sample at a time: stretches in which
// the SSG holds a level with the charge at rest skip the capacitor, and must give what it gives.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "dsp/board_mix.h"

using namespace dsp;

namespace {

// The capacitor and the board's level as a per-sample model: a one-pole high-pass (shift 12)
// on the SSG in units << 16, mixed at 13107 / 65536 and saturated with the digital sum.
struct Capacitor {
  int64_t charge;
  int32_t next(int32_t sample) {
    const int64_t raw = static_cast<int64_t>(sample) << 16;
    charge += (raw - charge + 2048) >> 12;
    const int32_t coupled = static_cast<int32_t>((raw - charge + 32768) >> 16);
    return static_cast<int32_t>((int64_t{coupled} * 13107 + 32768) >> 16);
  }
};

int16_t clamp16(int64_t value) { return static_cast<int16_t>(value > 32767 ? 32767 : (value < -32768 ? -32768 : value)); }

struct Mixed {
  std::vector<int16_t> left, right;
  int64_t charge, chargeRight;
};

// `ssg` (and `ssgRight`, for an SSG with sides) through boardMix in stretches of `stretch`.
Mixed board(const std::vector<int32_t>& digital, const std::vector<int32_t>& ssg, const std::vector<int32_t>* ssgRight,
            int64_t charge, int64_t chargeRight, int stretch) {
  const int count = static_cast<int>(ssg.size());
  Mixed out{std::vector<int16_t>(count), std::vector<int16_t>(count), charge, chargeRight};
  BoardCharges charges{charge, chargeRight};
  for (int done = 0; done < count; done += stretch) {
    const int n = count - done < stretch ? count - done : stretch;
    boardMix(&charges, digital.data() + 2 * done, ssg.data() + done, ssgRight ? ssgRight->data() + done : nullptr, n,
             out.left.data() + done, out.right.data() + done);
  }
  out.charge = charges.left;
  out.chargeRight = charges.right;
  return out;
}

Mixed model(const std::vector<int32_t>& digital, const std::vector<int32_t>& ssg, const std::vector<int32_t>* ssgRight,
            int64_t charge, int64_t chargeRight) {
  Capacitor left{charge}, right{chargeRight};
  Mixed out;
  for (size_t i = 0; i < ssg.size(); ++i) {
    const int32_t mixed = left.next(ssg[i]);
    const int32_t mixedRight = ssgRight ? right.next((*ssgRight)[i]) : mixed;
    out.left.push_back(clamp16(int64_t{digital[2 * i]} + mixed));
    out.right.push_back(clamp16(int64_t{digital[2 * i + 1]} + mixedRight));
  }
  out.charge = left.charge;
  out.chargeRight = right.charge;
  return out;
}

void expectSame(const Mixed& got, const Mixed& want, bool sides) {
  EXPECT_EQ(got.left, want.left);
  EXPECT_EQ(got.right, want.right);
  EXPECT_EQ(got.charge, want.charge);
  if (sides) {
    EXPECT_EQ(got.chargeRight, want.chargeRight);
  }
}

std::vector<int32_t> digitalRamp(int count) {
  std::vector<int32_t> digital(2 * count);
  for (int i = 0; i < 2 * count; ++i) digital[i] = static_cast<int32_t>(int64_t{i} * 7919 % 80000) - 40000;  // saturates at times
  return digital;
}

}  // namespace

// The rest range of a held level, charge - (level << 16) in (-2048, 2048], one step past it at
// either end, where the capacitor moves and the mix must follow it, and charges far from it.
TEST(BoardMix, HeldLevelsAtAndJustOutsideTheRestRange) {
  const int count = 300;
  const std::vector<int32_t> digital = digitalRamp(count);
  for (int32_t level : {0, 1, 1000, 25000}) {  // the SSG's sums are never negative
    // The last two: charges beyond 32-bit coupled values, as a volume change can leave.
    for (int64_t offset : {INT64_C(-2048), INT64_C(-2047), INT64_C(0), INT64_C(2047), INT64_C(2048), INT64_C(2049),
                           INT64_C(60000), INT64_C(3) << 46, -(INT64_C(3) << 46)}) {
      SCOPED_TRACE(testing::Message() << "level " << level << ", charge offset " << offset);
      const std::vector<int32_t> ssg(count, level);
      const int64_t charge = (static_cast<int64_t>(level) << 16) + offset;
      const Mixed want = model(digital, ssg, nullptr, charge, 0);
      expectSame(board(digital, ssg, nullptr, charge, 0, count), want, false);
      const bool atRest = offset > -2048 && offset <= 2048;
      EXPECT_EQ(want.charge == charge, atRest);
      if (atRest) {
        for (int i = 0; i < count; ++i) EXPECT_EQ(want.left[i], clamp16(digital[2 * i]));
      }
    }
  }
}

// SSG programs of steps, held levels that decay to rest and silence, cut into stretches of
// several lengths, with and without sides.
TEST(BoardMix, StretchesGiveTheCapacitorSampleBySample) {
  const int count = 300000;
  const std::vector<int32_t> digital = digitalRamp(count);
  std::vector<int32_t> ssg(count), ssgRight(count);
  for (int i = 0; i < count; ++i) {
    const int phrase = i / 60000;  // held long enough for the charge to come to rest
    ssg[i] = phrase % 3 == 0 ? 0 : (phrase % 3 == 1 ? 9000 : ((i / 37) % 2) * 4000);
    ssgRight[i] = phrase % 2 == 0 ? 0 : 12000 + (i / 20000) % 2 * 500;
  }
  for (bool sides : {false, true}) {
    for (int stretch : {1, 7, 256, 1000, 1024}) {
      SCOPED_TRACE(testing::Message() << (sides ? "sides" : "one signal") << ", stretches of " << stretch);
      const std::vector<int32_t>* right = sides ? &ssgRight : nullptr;
      expectSame(board(digital, ssg, right, 5 << 20, -(3 << 20), stretch), model(digital, ssg, right, 5 << 20, -(3 << 20)),
                 sides);
    }
  }
}

// The bounds of the 32-bit chain: samples swinging over the whole of [0, 32767] from charges at
// either end of [0, 32767 << 16], where raw - dc comes within 2^16 of 2^31; and one step past
// each bound (a sample of 32768, a charge of -1 or one past the top), which the 64-bit chain
// takes. Each must give the per-sample model's mix and charge.
TEST(BoardMix, ChainsAtTheBoundsOfThirtyTwoBits) {
  const int count = 2000;
  const std::vector<int32_t> digital = digitalRamp(count);
  const int64_t top = int64_t{32767} << 16;
  struct Case {
    int32_t low, high;  // the SSG alternates between them every 50 samples
    int64_t charge;
  } cases[] = {{0, 32767, 0},    {0, 32767, top},     {32767, 0, 0},     {32767, 32767, 0},
               {0, 32768, 0},    {32768, 0, top},     {0, 32767, -1},    {0, 32767, top + 1},
               {32767, 0, top + 1}, {1, 32767, INT64_C(1) << 40}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.low << " and " << c.high << " from charge " << c.charge);
    std::vector<int32_t> ssg(count);
    for (int i = 0; i < count; ++i) ssg[i] = (i / 50) % 2 ? c.high : c.low;
    for (int stretch : {1, 256}) {
      expectSame(board(digital, ssg, &ssg, c.charge, c.charge, stretch), model(digital, ssg, &ssg, c.charge, c.charge),
                 true);
    }
  }
}
