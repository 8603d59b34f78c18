// Behaviour of the OPL core that the reference cases do not show: when writes act, the second
// bank on each chip, CSM, copies and several chips at once, and every register and value
// written in any order.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "opl/chip.h"
#include "opl/random_program.h"

namespace {

using opl::Chip;
using opl::Variant;

constexpr int kSinePeriod = 128;  // F-number 512 at block 4, MUL 1

// Channel `c` (0-8) of `bank` as a sustained sine at full level, keyed when `key` is set: the
// modulator silent, the carrier with AR 15, RR `releaseRate`, on outputs A and B.
void writeSineVoice(Chip* chip, uint32_t bank, int c, bool key, uint8_t releaseRate = 15) {
  const uint32_t slot = static_cast<uint32_t>(8 * (c / 3) + c % 3);
  chip->write(bank, 0x20 + slot, 0x21);
  chip->write(bank, 0x23 + slot, 0x21);
  chip->write(bank, 0x40 + slot, 0x3F);
  chip->write(bank, 0x43 + slot, 0x00);
  chip->write(bank, 0x60 + slot, 0x00);
  chip->write(bank, 0x63 + slot, 0xF0);
  chip->write(bank, 0x83 + slot, releaseRate);
  chip->write(bank, 0xC0 + static_cast<uint32_t>(c), 0x30);
  chip->write(bank, 0xA0 + static_cast<uint32_t>(c), 0x00);
  chip->write(bank, 0xB0 + static_cast<uint32_t>(c), (key ? 0x20 : 0) | 4 << 2 | 2);
}

std::vector<int32_t> play(Chip* chip, int frames) {
  std::vector<int32_t> out(static_cast<size_t>(frames * opl::outputsPerFrame(chip->variant)));
  chip->generate(out.data(), frames);
  return out;
}

bool silent(const std::vector<int32_t>& samples) {
  for (int32_t v : samples)
    if (v != 0) return false;
  return true;
}

}  // namespace

TEST(OplChip, KeyOnAndOffBetweenTwoSamplesLeaveNoSound) {
  Chip chip(Variant::Opl2);
  writeSineVoice(&chip, 0, 0, true);
  chip.write(0, 0xB0, 0x12);  // key off again before any sample is made
  EXPECT_TRUE(silent(play(&chip, 1000)));
  chip.write(0, 0xB0, 0x32);
  const std::vector<int32_t> keyed = play(&chip, 1);
  EXPECT_GT(keyed[0], 0);  // the first sample after the write already sounds
}

TEST(OplChip, TheOplAndOpl2IgnoreTheSecondBank) {
  for (Variant variant : {Variant::Opl, Variant::Opl2}) {
    Chip chip(variant);
    writeSineVoice(&chip, 1, 0, true);
    chip.write(1, 0x05, 1);
    EXPECT_TRUE(silent(play(&chip, 500)));
  }
}

// Before NEW is set the OPL3's second-bank writes land in the first bank; from then on they
// reach channels 10-18, which play beside channels 1-9.
TEST(OplChip, TheOpl3SecondBankFoldsOntoTheFirstUntilNewIsSet) {
  Chip throughFirst(Variant::Opl3), throughSecond(Variant::Opl3);
  writeSineVoice(&throughFirst, 0, 2, true);
  writeSineVoice(&throughSecond, 1, 2, true);
  const std::vector<int32_t> one = play(&throughFirst, 600);
  EXPECT_EQ(play(&throughSecond, 600), one);
  EXPECT_GT(one[2 * 1], 0);

  Chip both(Variant::Opl3);
  both.write(1, 0x05, 1);
  writeSineVoice(&both, 0, 2, true);
  writeSineVoice(&both, 1, 2, true);
  const std::vector<int32_t> two = play(&both, 600);
  for (size_t i = 0; i < two.size(); ++i) ASSERT_EQ(two[i], 2 * one[i]) << i;
  // 0xBD lives in the first bank only: the second bank's copy keys no drums.
  Chip drums(Variant::Opl3);
  drums.write(1, 0x05, 1);
  for (int c = 6; c < 9; ++c) writeSineVoice(&drums, 0, c, false);
  drums.write(1, 0xBD, 0x3F);
  EXPECT_TRUE(silent(play(&drums, 500)));
}

// With CSM on, every overflow of timer 1 keys the first bank's channels for one sample. Timer 1
// at 240 overflows every 16 steps of 4 samples: the sine, never keyed by its KEY bit and held by
// release rate 0, starts over from phase 0 every 64 samples, where it would be half a period on.
TEST(OplChip, CsmKeysTheChannelsAtEveryTimerOverflow) {
  Chip chip(Variant::Opl2);
  writeSineVoice(&chip, 0, 4, false, 0);
  chip.write(0, 0x08, 0x80);
  chip.write(0, 0x02, 240);
  chip.write(0, 0x04, 0x01);
  const std::vector<int32_t> out = play(&chip, 64 * 6);
  EXPECT_TRUE(silent(std::vector<int32_t>(out.begin(), out.begin() + 64)));
  EXPECT_GT(out[64], 0);
  for (int n = 64; n + 64 < static_cast<int>(out.size()); ++n) ASSERT_EQ(out[n + 64], out[n]) << n;
  EXPECT_NE(out[64 + kSinePeriod / 4], 0);

  Chip opl3(Variant::Opl3);  // no CSM on the OPL3
  writeSineVoice(&opl3, 0, 4, false, 0);
  opl3.write(0, 0x08, 0x80);
  opl3.write(0, 0x02, 240);
  opl3.write(0, 0x04, 0x01);
  EXPECT_TRUE(silent(play(&opl3, 64 * 6)));
}

// A copy of a chip taken mid-song plays on exactly as the chip does, and chips made side by side
// do not touch each other.
TEST(OplChip, CopiesAndSeveralChipsPlayIndependently) {
  for (Variant variant : {Variant::Opl, Variant::Opl2, Variant::Opl3}) {
    const std::vector<RandomStep> program = randomProgram(7, 120, 2000);
    Chip alone(variant), first(variant), second(variant);
    std::vector<int32_t> aloneOut, firstOut, secondOut;
    const size_t copied = program.size() / 2;
    for (size_t s = 0; s < program.size(); ++s) {
      for (const RandomWrite& w : program[s].writes) {
        alone.write(w.bank, w.reg, w.data);
        first.write(w.bank, w.reg, w.data);
        // Another program until the copy, the first's from then on.
        if (s < copied) second.write(w.bank, w.reg ^ 0x01, static_cast<uint8_t>(~w.data));
        if (s > copied) second.write(w.bank, w.reg, w.data);
      }
      if (s == copied) second = first;
      const std::vector<int32_t> a = play(&alone, program[s].frames);
      const std::vector<int32_t> f = play(&first, program[s].frames);
      const std::vector<int32_t> c = play(&second, program[s].frames);
      EXPECT_EQ(f, a) << "step " << s;
      if (s >= copied) {
        EXPECT_EQ(c, f) << "step " << s;
      }
    }
  }
}

// Every register of both banks with every value, then writes in random order between stretches
// of any length: the samples stay inside each chip's output range.
TEST(OplChip, EveryRegisterAndValueInAnyOrder) {
  for (Variant variant : {Variant::Opl, Variant::Opl2, Variant::Opl3}) {
    Chip chip(variant);
    for (uint32_t bank = 0; bank < 2; ++bank) {
      for (uint32_t reg = 0; reg < 256; ++reg) {
        for (uint32_t value = 0; value < 256; ++value) {
          chip.write(bank, reg, static_cast<uint8_t>(value));
          if ((value & 63) == 63) play(&chip, 1);
        }
      }
    }
    chip.write(2, 0x20, 0xFF);  // no third bank, no register beyond 0xFF
    chip.write(0, 0x1B0, 0xFF);
    std::mt19937 random(static_cast<uint32_t>(variant) + 1);
    for (int i = 0; i < 200000; ++i) {
      chip.write(random() % 2, random() % 256, static_cast<uint8_t>(random()));
      if (random() % 64 == 0) {
        for (int32_t v : play(&chip, static_cast<int>(random() % 700))) {
          ASSERT_GE(v, -32768);
          ASSERT_LE(v, 32767);
        }
      }
    }
  }
}
