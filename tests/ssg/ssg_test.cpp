// SSG block: tone pitch, fixed levels on the DAC table, the 16 envelope shapes, noise, the
// mixer, the tick phase across chunks and prescaler modes, and the section volume's effect; both
// variants against a plain tick-by-tick model, and the variant as a setting of the block.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ssg/ssg.h"

using namespace ssg;

namespace {

struct SsgRig {
  Ssg ssg{};
  explicit SsgRig(Variant variant = Variant::kYm2149) {
    ssgSetVariant(&ssg, variant);
    ssgReset(&ssg);
  }
  void write(uint8_t reg, uint8_t data) { ssgWrite(&ssg, reg, data); }
  std::vector<int32_t> render(int count) {
    std::vector<int32_t> out(count);
    ssgGenerate(&ssg, out.data(), count);
    return out;
  }
  // Channel A alone: tone at `period`, noise off, fixed level.
  void toneA(uint16_t period, uint8_t level) {
    write(0x00, period & 0xFF);
    write(0x01, period >> 8);
    write(0x07, 0x3E);
    write(0x08, level);
  }
};

int32_t peak(const std::vector<int32_t>& samples) { return *std::max_element(samples.begin(), samples.end()); }

int risingEdges(const std::vector<int32_t>& samples) {
  int edges = 0;
  for (size_t i = 1; i < samples.size(); ++i) edges += samples[i - 1] == 0 && samples[i] > 0;
  return edges;
}

constexpr int kSamplesPerSecond = 55467;  // 3993600 / 72, rounded

TEST(Ssg, FixedLevelsUseEveryOtherStepOfTheDacTable) {
  // One channel's square peaks at 2/3 of amplitude(2v + 1): the reference's figures per volume.
  const int32_t expected[16] = {0,    94,   148,  204,  294,  390,  557,  741,
                                1063, 1430, 2054, 2756, 4004, 5436, 7984, 10921};
  for (int volume = 0; volume < 16; ++volume) {
    SsgRig rig;
    rig.toneA(312, static_cast<uint8_t>(volume));
    EXPECT_EQ(peak(rig.render(2000)), expected[volume]) << "volume " << volume;
  }
  EXPECT_EQ(kYm2149Amplitudes[0], 0);
  EXPECT_EQ(kYm2149Amplitudes[31], 16382);
}

TEST(Ssg, TonePitchIs62400OverThePeriod) {
  struct Case {
    uint16_t period;
    int edgesPerSecond;
  } cases[] = {{312, 200}, {156, 400}, {624, 100}, {0x0FFF, 15}};
  for (const Case& c : cases) {
    SsgRig rig;
    rig.toneA(c.period, 15);
    int edges = risingEdges(rig.render(kSamplesPerSecond));
    EXPECT_NEAR(edges, c.edgesPerSecond, 1) << "period " << c.period;
  }
  // Only the low four bits of the coarse register count, and period 0 acts as 1: a square of
  // 31200 Hz, which the per-sample mean turns into a constant half level.
  SsgRig zero;
  zero.toneA(0, 15);
  zero.write(0x01, 0xF0);
  std::vector<int32_t> out = zero.render(400);
  EXPECT_LT(peak(out), 10921);
  EXPECT_GT(*std::min_element(out.begin() + 4, out.end()), 0);
}

TEST(Ssg, MixerGatesToneWithNoiseAndHoldsTheLevelWhenBothAreOff) {
  SsgRig rig;
  rig.toneA(312, 15);
  rig.write(0x06, 8);
  rig.write(0x07, 0x3F);  // tone and noise off: constant level
  std::vector<int32_t> steady = rig.render(500);
  EXPECT_TRUE(std::all_of(steady.begin(), steady.end(), [](int32_t v) { return v == 10921; }));
  rig.write(0x07, 0x37);  // noise only on channel A: both levels occur, irregularly
  std::vector<int32_t> noise = rig.render(20000);
  long high = std::count(noise.begin(), noise.end(), 10921), low = std::count(noise.begin(), noise.end(), 0);
  EXPECT_GT(high, 2000);
  EXPECT_GT(low, 2000);
  rig.write(0x07, 0x36);  // tone and noise: high only where both are high, so less often
  std::vector<int32_t> both = rig.render(20000);
  EXPECT_LT(std::count(both.begin(), both.end(), 10921), high * 3 / 4);
}

TEST(Ssg, NoiseLfsrNeverLocksUpAndRepeatsAfter131071Shifts) {
  SsgRig rig;
  rig.write(0x06, 2);  // one shift every 4 ticks: never two within one sample
  const uint32_t first = rig.ssg.noiseShifter;
  int shifts = 0;
  do {
    uint32_t before = rig.ssg.noiseShifter;
    rig.render(1);
    if (rig.ssg.noiseShifter != before) ++shifts;
    ASSERT_NE(rig.ssg.noiseShifter, 0u);
    ASSERT_LT(rig.ssg.noiseShifter, 1u << 17);
  } while ((shifts == 0 || rig.ssg.noiseShifter != first) && shifts <= 131071);
  EXPECT_EQ(shifts, 131071);
}

// The level an envelope shape gives in the middle of its first, second and third ramp.
TEST(Ssg, EnvelopeShapes) {
  constexpr int kHigh = 16, kLow = 15, kTop = 31, kZero = 0;
  struct Shape {
    uint8_t value;
    int ramp1, ramp2, ramp3;  // 16: rising through the middle, 15: falling
  } shapes[] = {
      {0, kLow, kZero, kZero},  {1, kLow, kZero, kZero},  {2, kLow, kZero, kZero},
      {3, kLow, kZero, kZero},  {4, kHigh, kZero, kZero}, {5, kHigh, kZero, kZero},
      {6, kHigh, kZero, kZero}, {7, kHigh, kZero, kZero}, {8, kLow, kLow, kLow},
      {9, kLow, kZero, kZero},  {10, kLow, kHigh, kLow},  {11, kLow, kTop, kTop},
      {12, kHigh, kHigh, kHigh}, {13, kHigh, kTop, kTop}, {14, kHigh, kLow, kHigh},
      {15, kHigh, kZero, kZero},
  };
  constexpr int kPeriod = 100;  // ticks per envelope step; a ramp is 3200 ticks
  for (const Shape& shape : shapes) {
    SsgRig rig;
    rig.write(0x07, 0x3F);
    rig.write(0x08, 0x10);
    rig.write(0x0B, kPeriod);
    rig.write(0x0D, shape.value);
    std::vector<int32_t> out = rig.render(12000);
    const int expected[3] = {shape.ramp1, shape.ramp2, shape.ramp3};
    for (int ramp = 0; ramp < 3; ++ramp) {
      int tickInMiddle = ramp * 32 * kPeriod + 16 * kPeriod + kPeriod / 2;
      int32_t value = out[tickInMiddle * 4 / 9];
      EXPECT_EQ(value, 2 * kYm2149Amplitudes[expected[ramp]] / 3) << "shape " << int(shape.value) << " ramp " << ramp;
    }
  }
}

TEST(Ssg, EnvelopeWriteRestartsTheRampButNotItsPeriodCounter) {
  SsgRig rig;
  rig.write(0x07, 0x3F);
  rig.write(0x08, 0x10);
  rig.write(0x0B, 200);
  rig.write(0x0D, 0x0C);  // repeated rises
  rig.render(1000);
  uint32_t count = rig.ssg.envelopeCount;
  rig.write(0x0D, 0x0C);
  EXPECT_EQ(rig.ssg.envelopeStep, 0);
  EXPECT_EQ(rig.ssg.envelopeCount, count);
  EXPECT_EQ(rig.render(1)[0], 0);
}

TEST(Ssg, TickPhaseContinuesAcrossChunks) {
  SsgRig whole, chunked;
  for (SsgRig* rig : {&whole, &chunked}) {
    rig->toneA(7, 15);
    rig->write(0x06, 3);
    rig->write(0x07, 0x36);
  }
  std::vector<int32_t> expected = whole.render(5000), got;
  const int sizes[] = {1, 2, 3, 5, 7, 1, 4};
  for (size_t i = 0; got.size() < expected.size(); ++i) {
    int size = std::min<int>(sizes[i % 7], int(expected.size() - got.size()));
    std::vector<int32_t> part = chunked.render(size);
    got.insert(got.end(), part.begin(), part.end());
  }
  EXPECT_EQ(got, expected);
}

// While every channel is silent the counters are moved on in bulk; a twin whose channel C holds a
// steady level (tone and noise off, so it changes nothing else) ticks one by one meanwhile. Once
// both are audible again, channels A and B must continue from the same tone, noise and envelope
// phase, however long the silence and whatever the periods.
TEST(Ssg, SilentStretchesKeepEveryCounterInStep) {
  struct Stretch {
    uint16_t periodA, periodB;
    uint8_t noisePeriod;
    uint16_t envelopePeriod;
    int silentSamples;
  };
  const Stretch stretches[] = {{1, 1, 0, 0, 1}, {7, 300, 1, 3, 2},      {312, 5, 31, 600, 555},
                               {4095, 2, 8, 1, 1663}, {0, 9, 17, 65535, 5000}, {13, 13, 2, 7, 9}};
  for (const Stretch& stretch : stretches) {
    SsgRig bulk, ticked;
    for (SsgRig* rig : {&bulk, &ticked}) {
      rig->write(0x00, stretch.periodA & 0xFF);
      rig->write(0x01, stretch.periodA >> 8);
      rig->write(0x02, stretch.periodB & 0xFF);
      rig->write(0x03, stretch.periodB >> 8);
      rig->write(0x06, stretch.noisePeriod);
      rig->write(0x07, 0x24);  // A: tone and noise, B: tone, C: neither (a steady level)
      rig->write(0x0B, stretch.envelopePeriod & 0xFF);
      rig->write(0x0C, stretch.envelopePeriod >> 8);
      rig->write(0x0D, 0x0E);  // rise/fall triangle: the envelope never holds
      rig->render(37);         // some phase before the silence
    }
    ticked.write(0x0A, 15);
    bulk.render(stretch.silentSamples);
    ticked.render(stretch.silentSamples);
    EXPECT_EQ(bulk.ssg.toneCount[0], ticked.ssg.toneCount[0]);
    EXPECT_EQ(bulk.ssg.noiseShifter, ticked.ssg.noiseShifter);
    EXPECT_EQ(bulk.ssg.envelopeCount, ticked.ssg.envelopeCount);
    ticked.write(0x0A, 0);
    for (SsgRig* rig : {&bulk, &ticked}) {
      rig->write(0x08, 15);
      rig->write(0x09, 0x10);
    }
    EXPECT_EQ(bulk.render(3000), ticked.render(3000)) << "silent for " << stretch.silentSamples;
  }
}

// The SSG worked tick by tick, the plain way, from the chip's rules: every counter advanced on
// every tick and the output read after each. The block moves its counters on in runs wherever
// the output cannot change; its samples and counters must be this model's, to the bit. The
// YM2149 type steps its envelope every period through 32 levels of its DAC, fixed volume v at
// level 2v + 1; the AY-3-8910 every two periods through the 16 of its own, volume v at level v.
struct TickModel {
  explicit TickModel(bool ay) : ay(ay) {}
  const bool ay;
  uint8_t r[16] = {};
  uint32_t tone[3] = {}, toneHigh[3] = {}, noise = 0, shifter = 1, envelope = 0, step = 0;
  bool rising = false, held = false;
  uint32_t heldLevel = 0;
  int32_t balance = 0;

  void write(uint8_t reg, uint8_t data) {
    r[reg] = data;
    if (reg == 0x0D) step = 0, rising = data & 4, held = false;
  }
  static uint32_t orOne(uint32_t period) { return period ? period : 1; }
  uint32_t level(int c) const {
    const uint32_t volume = r[8 + c] & 15;
    if (!(r[8 + c] & 0x10)) return ay ? volume : volume ? 2 * volume + 1 : 0;
    if (held) return heldLevel;
    return rising ? step : top() - step;
  }
  uint32_t top() const { return ay ? 15 : 31; }
  // The DAC's levels, or the block's own scaled by a section volume.
  const int32_t* levels = nullptr;
  int32_t amplitude(uint32_t level) const {
    return levels ? levels[level] : ay ? kAy38910Amplitudes[level] : kYm2149Amplitudes[level];
  }
  // One tick; gives the output of the channels not in `muted` (bit k: channel k) on each side.
  std::pair<int64_t, int64_t> tick(uint8_t mutedLeft, uint8_t mutedRight) {
    for (int c = 0; c < 3; ++c) {
      if (++tone[c] >= orOne(r[2 * c] | (r[2 * c + 1] & 15) << 8)) tone[c] = 0, toneHigh[c] ^= 1;
    }
    if (++noise >= 2 * orOne(r[6] & 31)) noise = 0, shifter = shifter >> 1 | ((shifter ^ shifter >> 3) & 1) << 16;
    if (++envelope >= (ay ? 2 : 1) * orOne(r[11] | r[12] << 8)) {
      envelope = 0;
      if (!held && ++step == top() + 1) {
        step = 0;
        uint8_t shape = r[13];
        if (!(shape & 8)) held = true, heldLevel = 0;
        else if (shape & 1) held = true, heldLevel = ((shape & 4) != 0) != ((shape & 2) != 0) ? top() : 0;
        else if (shape & 2) rising = !rising;
      }
    }
    int64_t left = 0, right = 0;
    for (int c = 0; c < 3; ++c) {
      bool toneOpen = toneHigh[c] || (r[7] >> c & 1), noiseOpen = (shifter & 1) || (r[7] >> (c + 3) & 1);
      if (!toneOpen || !noiseOpen) continue;
      if (!(mutedLeft >> c & 1)) left += amplitude(level(c));
      if (!(mutedRight >> c & 1)) right += amplitude(level(c));
    }
    return {2 * left / 3, 2 * right / 3};
  }
  // The samples of each side.
  std::pair<std::vector<int32_t>, std::vector<int32_t>> render(int count, int32_t ticksPerFour, uint8_t mutedLeft = 0,
                                                               uint8_t mutedRight = 0) {
    std::vector<int32_t> left, right;
    for (int n = 0; n < count; ++n) {
      balance += ticksPerFour;
      int64_t sumLeft = 0, sumRight = 0, ticks = 0;
      for (; balance > 0; balance -= 4, ++ticks) {
        std::pair<int64_t, int64_t> value = tick(mutedLeft, mutedRight);
        sumLeft += value.first;
        sumRight += value.second;
      }
      left.push_back(ticks ? static_cast<int32_t>((sumLeft + ticks / 2) / ticks) : 0);
      right.push_back(ticks ? static_cast<int32_t>((sumRight + ticks / 2) / ticks) : 0);
    }
    return {left, right};
  }
};

// Register programs from a fixed seed: short and long tone and envelope periods, noise heard
// and not, every envelope shape, channels silent, fixed and on the envelope, both tick rates,
// and in every fifth program channels left out of either side. At a section volume of
// `amount`: 0 for the DAC's own levels, or one that saturates them, so that the ticks' sums in
// a sample pass 32 bits.
void checkProgramsAgainstTheModel(Variant variant, int32_t amount) {
  SCOPED_TRACE(testing::Message() << (variant == Variant::kAy38910 ? "AY-3-8910" : "YM2149") << ", volume " << amount);
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t range) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % range;
  };
  for (int program = 0; program < 40; ++program) {
    SsgRig rig(variant);
    ssgSetVolume(&rig.ssg, amount);
    TickModel model(variant == Variant::kAy38910);
    if (amount != 0) model.levels = rig.ssg.levels;
    const uint32_t ticksPerFour = program % 4 == 3 ? 12 : 9;
    ssgSetTicksPerFourSamples(&rig.ssg, ticksPerFour);
    const bool sides = program % 5 == 4;
    const uint8_t mutedLeft = sides ? uint8_t(next(7)) : 0, mutedRight = sides ? uint8_t(1 + next(7)) : 0;
    ssgSetSides(&rig.ssg, mutedLeft, mutedRight);
    for (int change = 0; change < 30; ++change) {
      uint8_t reg = static_cast<uint8_t>(next(14));
      uint8_t data = static_cast<uint8_t>(next(256));
      if (reg == 1 || reg == 3 || reg == 5) data &= next(2) ? 0x0F : 0x00;
      if (reg == 6) data &= next(2) ? 0x1F : 0x03;
      if (reg == 12) data = next(4) ? 0 : data;
      if (reg == 11 && next(2)) data &= 0x07;
      rig.write(reg, data);
      model.write(reg, data);
      int count = 1 + static_cast<int>(next(next(3) ? 400 : 3000));
      std::pair<std::vector<int32_t>, std::vector<int32_t>> expected =
          model.render(count, static_cast<int32_t>(ticksPerFour), mutedLeft, mutedRight);
      if (sides) {
        std::vector<int32_t> left(count), right(count);
        ssgGenerateSides(&rig.ssg, left.data(), right.data(), count);
        ASSERT_EQ(left, expected.first) << "program " << program << " change " << change;
        ASSERT_EQ(right, expected.second) << "program " << program << " change " << change;
      } else {
        ASSERT_EQ(rig.render(count), expected.first) << "program " << program << " change " << change;
      }
      for (int c = 0; c < 3; ++c) {
        ASSERT_EQ(rig.ssg.toneCount[c], model.tone[c]);
        ASSERT_EQ(rig.ssg.toneHigh[c], model.toneHigh[c]);
      }
      ASSERT_EQ(rig.ssg.noiseShifter, model.shifter);
      ASSERT_EQ(rig.ssg.noiseCount, model.noise);
      ASSERT_EQ(rig.ssg.envelopeCount, model.envelope);
    }
  }
}

// The same programs on each variant.
TEST(Ssg, RunsGiveEverySampleAndCounterOfTickingOneByOne) {
  for (int32_t amount : {0, 100000}) {
    checkProgramsAgainstTheModel(Variant::kYm2149, amount);
    checkProgramsAgainstTheModel(Variant::kAy38910, amount);
  }
}

// A level that nothing can change (tone and noise gated off, a fixed volume) is steady for ever;
// the block takes at most 2^24 ticks as steady at once and works the next sample out tick by
// tick. Across several such horizons, in calls of many samples, every sample and counter must
// be the model's.
TEST(Ssg, SteadyStretchesLongerThanTheHorizonKeepEveryTick) {
  SsgRig rig;
  TickModel model(false);
  const std::pair<uint8_t, uint8_t> writes[] = {{0x00, 0x37}, {0x01, 0x02}, {0x07, 0x3F}, {0x08, 11}, {0x0B, 0x20}};
  for (const auto& write : writes) {
    rig.write(write.first, write.second);
    model.write(write.first, write.second);
  }
  const int calls = 2 * 16 + 1, count = 1 << 19;  // 33 x 2^19 x 9 / 4 ticks: over two horizons
  for (int call = 0; call < calls; ++call) {
    ASSERT_EQ(rig.render(count), model.render(count, 9).first) << "call " << call;
  }
  EXPECT_EQ(rig.ssg.toneCount[0], model.tone[0]);
  EXPECT_EQ(rig.ssg.toneHigh[0], model.toneHigh[0]);
  EXPECT_EQ(rig.ssg.noiseShifter, model.shifter);
  EXPECT_EQ(rig.ssg.envelopeCount, model.envelope);
}

TEST(Ssg, TwelveTicksPerFourSamplesRaisesThePitchByAThird) {
  SsgRig rig;
  ssgSetTicksPerFourSamples(&rig.ssg, 12);
  rig.toneA(312, 15);
  // Three ticks a sample: one 624-tick period is 208 samples.
  EXPECT_NEAR(risingEdges(rig.render(208 * 100)), 100, 1);
  ssgReset(&rig.ssg);
  EXPECT_EQ(rig.ssg.ticksPerFourSamples, 9u);
}

int32_t peakAtVolume(int32_t amount, int channels) {
  SsgRig rig;
  ssgSetVolume(&rig.ssg, amount);
  ssgReset(&rig.ssg);  // the volume survives a reset
  for (int c = 0; c < channels; ++c) rig.write(0x08 + c, 15);
  rig.write(0x07, 0x3F);
  return peak(rig.render(100));
}

TEST(Ssg, VolumeScalesEveryLevelWithoutLimit) {
  struct Case {
    int32_t amount;
    int32_t onePeak;
  } cases[] = {
      {0, 10921},           // unchanged
      {40, 109213},         // +20 dB: 163820 * 2/3
      {80, 1092133},        // +40 dB, past any limit
      {-40, 1092},          // -20 dB: trunc(1638.2) * 2/3
      {-10, 6141},          // -5 dB: trunc(16382 * 0.5623) = 9212
      {-1000, 0},           // every level truncates to 0
      {100000, 715827882},  // saturates at the level ceiling instead of wrapping
  };
  for (const Case& c : cases) EXPECT_EQ(peakAtVolume(c.amount, 1), c.onePeak) << "amount " << c.amount;
  EXPECT_EQ(peakAtVolume(100000, 3), 2147483646);  // three saturated channels still fit
  SsgRig rig;
  ssgSetVolume(&rig.ssg, 0);
  EXPECT_TRUE(std::equal(rig.ssg.levels, rig.ssg.levels + kMostSsgLevels, kYm2149Amplitudes));
}

// The variant is a setting of the block, as its sides are: a reset keeps it, and the section
// volume scales the AY's DAC as it scales the YM2149's. Changed in the middle of a ramp, the
// envelope keeps its place: step 10 of 16 plays on as step 20 of 32, a level held at the top
// stays at the top.
TEST(Ssg, VariantOutlivesResetsAndTheEnvelopeKeepsItsPlace) {
  SsgRig rig(Variant::kAy38910);
  ssgSetVolume(&rig.ssg, -40);
  ssgReset(&rig.ssg);
  EXPECT_EQ(rig.ssg.variant, Variant::kAy38910);
  rig.write(0x07, 0x3F);
  rig.write(0x08, 8);
  EXPECT_EQ(rig.render(1)[0], 2 * (kAy38910Amplitudes[8] / 10) / 3) << "volume 8 at -20 dB";
  ssgSetVolume(&rig.ssg, 0);
  ssgSetTicksPerFourSamples(&rig.ssg, 4);  // one tick a sample
  rig.write(0x08, 0x10);
  rig.write(0x0B, 100);   // an AY step every 200 ticks
  rig.write(0x0D, 0x0C);  // repeated rises
  rig.render(10 * 200 + 50);
  EXPECT_EQ(rig.render(1)[0], 2 * kAy38910Amplitudes[10] / 3);
  ssgSetVariant(&rig.ssg, Variant::kYm2149);
  EXPECT_EQ(rig.render(1)[0], 2 * kYm2149Amplitudes[20] / 3);
  rig.write(0x0D, 0x0D);  // rise, then hold at the top
  rig.render(32 * 100);
  EXPECT_EQ(rig.render(1)[0], 2 * kYm2149Amplitudes[31] / 3);
  ssgSetVariant(&rig.ssg, Variant::kAy38910);
  EXPECT_EQ(rig.render(1)[0], 2 * kAy38910Amplitudes[15] / 3);
}

}  // namespace
