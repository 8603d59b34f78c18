// The fast FM engine held to the model, as each of its chips: random register programs over
// every register of the chip (both banks of the OPN family), with writes between runs of every
// length, compared on every output sample and on every operator's phase, envelope level and
// state after each run.
#include <gtest/gtest.h>

#include <cstdio>

#include "fast_engine_pair.h"
#include "register_program.h"

using namespace fm_model;

namespace {

struct ChipPrograms {
  FmChip chip;
  const char* name;
  uint32_t programs;
  int32_t heard;  // the loudest sum of a program that sounds (an OPN2 channel counts in 9 bits)
};

const ChipPrograms kChips[] = {
    {FmChip::opna, "OPNA", 24, 1000}, {FmChip::opn2, "OPN2", 16, 60}, {FmChip::opm, "OPM", 16, 2000}};

// Six OPN voices whose levels keep moving: an SSG-type envelope, the tremolo, the vibrato, slow
// and fast rates; the OPN2's DAC switching in on channel 6 now and then.
void writeMovingOpnVoices(FastEnginePair* pair) {
  pair->write(0x29, 0x80);
  pair->write(0x22, 0x0D);  // LFO rate 5
  for (uint32_t channel = 0; channel < 6; ++channel) {
    const uint32_t at = (channel >= 3 ? 0x100 : 0) + channel % 3;
    for (uint32_t slot = 0; slot < 16; slot += 4) {
      pair->write(at + 0x30 + slot, uint8_t(0x01 + slot / 4));
      pair->write(at + 0x40 + slot, uint8_t(4 * slot));
      pair->write(at + 0x50 + slot, uint8_t(0x14 + channel));
      pair->write(at + 0x60 + slot, uint8_t(0x88 + slot / 2));
      pair->write(at + 0x70 + slot, 0x05);
      pair->write(at + 0x80 + slot, 0x37);
      pair->write(at + 0x90 + slot, channel == 1 ? 0x0A : 0x00);
    }
    pair->write(at + 0xB0, uint8_t(channel + 1));
    pair->write(at + 0xB4, uint8_t(0xC0 | (channel % 4) << 4 | channel));
    pair->write(at + 0xA4, uint8_t(0x20 | channel));
    pair->write(at + 0xA0, 0x40);
  }
}

void writeOpnChange(FastEnginePair* pair, int length) {
  const int channel = length % 6;
  const uint8_t code = uint8_t(channel < 3 ? channel : channel + 1);
  if (length % 7 == 0)
    pair->write(0x28, code);  // key off
  else if (length % 7 == 1)
    pair->write(0x28, uint8_t(0xF0 | code));
  else if (length % 31 == 2)
    pair->write(0x2B, uint8_t(length & 0x80));
  else
    pair->write((channel >= 3 ? 0x140u : 0x40u) + uint32_t(channel % 3) + 4u * (length % 4), uint8_t(length % 40));
}

// Eight OPM voices on the triangle LFO with AM and PM, one of them the noise.
void writeMovingOpmVoices(FastEnginePair* pair) {
  pair->write(0x18, 0xE3);
  pair->write(0x19, 0x50);
  pair->write(0x19, 0xC0);
  pair->write(0x1B, 0x02);
  pair->write(0x0F, 0x8C);
  for (uint32_t channel = 0; channel < 8; ++channel) {
    for (uint32_t group = 0; group < 32; group += 8) {
      const uint32_t slot = channel + group;
      pair->write(0x40 + slot, uint8_t(0x01 + group / 8 + 16 * (channel % 8)));
      pair->write(0x60 + slot, uint8_t(group / 2));
      pair->write(0x80 + slot, uint8_t(0x14 + channel + 64 * (group / 8)));
      pair->write(0xA0 + slot, uint8_t(0x88 + group / 4));
      pair->write(0xC0 + slot, uint8_t(0x45 + 64 * (channel % 4)));
      pair->write(0xE0 + slot, 0x37);
    }
    pair->write(0x20 + channel, uint8_t(0xC0 | (channel + 1) << 3 | channel));
    pair->write(0x28 + channel, uint8_t(0x20 + 9 * channel));
    pair->write(0x30 + channel, uint8_t(36 * channel));
    pair->write(0x38 + channel, uint8_t((channel % 8) << 4 | (channel % 4)));
  }
}

void writeOpmChange(FastEnginePair* pair, int length) {
  const uint32_t channel = uint32_t(length % 8);
  if (length % 7 == 0)
    pair->write(0x08, uint8_t(channel));  // key off
  else if (length % 7 == 1)
    pair->write(0x08, uint8_t(0x78 | channel));
  else
    pair->write(0x60 + channel + 8u * uint32_t(length % 4), uint8_t(length % 40));
}

}  // namespace

TEST(FMmodelDifferential, FastEngineMatchesTheModelOnRandomRegisterPrograms) {
  constexpr size_t kProgramBytes = 6000;
  constexpr uint64_t kSampleBudget = 250000;
  for (const ChipPrograms& chip : kChips) {
    uint64_t samples = 0;
    int silent = 0;
    for (uint32_t seed = 1; seed <= chip.programs; ++seed) {
      FastEnginePair pair(chip.chip);
      const std::vector<uint8_t> program = randomProgram(seed, kProgramBytes);
      ASSERT_TRUE(runRegisterProgram(&pair, program.data(), program.size(), kSampleBudget))
          << chip.name << " program " << seed << ":\n" << pair.mismatch();
      samples += pair.samples();
      if (pair.loudest() < chip.heard) ++silent;
    }
    std::printf("%s: %u programs, %llu samples compared, %d of them nearly silent\n", chip.name, chip.programs,
                static_cast<unsigned long long>(samples), silent);
    EXPECT_EQ(silent, 0) << chip.name << ": programs that hardly sound test little";
  }
}

// Runs of every length from 1 to 1024 samples in turn, with a write between each two, on voices
// whose levels keep moving.
TEST(FMmodelDifferential, FastEngineMatchesTheModelForEveryRunLength) {
  for (const ChipPrograms& chip : kChips) {
    FastEnginePair pair(chip.chip);
    const bool opm = chip.chip == FmChip::opm;
    if (opm)
      writeMovingOpmVoices(&pair);
    else
      writeMovingOpnVoices(&pair);
    for (int length = 1; length <= 1024; ++length) {
      if (opm)
        writeOpmChange(&pair, length);
      else
        writeOpnChange(&pair, length);
      ASSERT_TRUE(pair.generate(length)) << chip.name << ":\n" << pair.mismatch();
    }
  }
}

// Every SSG-type envelope mode on six channels with fast decays, so that their cycles turn over
// many times a block: repeats that restart the phases, alternations, holds, attacks that jump to
// 0 and attacks that take their time, the tremolo on half the operators. Runs of lengths around
// and across the block's edges, a key-off and key-on between some of them (the releases run
// through the cycle too), on the OPNA and the OPN2.
TEST(FMmodelDifferential, FastEngineMatchesTheModelThroughSsgTypeEnvelopes) {
  for (const ChipPrograms& chip : kChips) {
    if (chip.chip == FmChip::opm) continue;  // it has no SSG-type envelopes
    FastEnginePair pair(chip.chip);
    pair.write(0x29, 0x80);
    pair.write(0x22, 0x0B);
    for (uint32_t channel = 0; channel < 6; ++channel) {
      const uint32_t at = (channel >= 3 ? 0x100 : 0) + channel % 3;
      for (uint32_t op = 0; op < 4; ++op) {
        const uint32_t slot = 4 * op;
        pair.write(at + 0x30 + slot, uint8_t(0x01 + op));
        pair.write(at + 0x40 + slot, uint8_t(op == 3 ? 0 : 12 * op));
        pair.write(at + 0x50 + slot, uint8_t(channel % 2 ? 0x1F : 0x14 + op));  // AR 31 or slower
        pair.write(at + 0x60 + slot, uint8_t((op % 2) << 7 | (0x1A + channel)));  // AM, fast D1R
        pair.write(at + 0x70 + slot, uint8_t(0x10 + op));
        pair.write(at + 0x80 + slot, uint8_t(0x28 + op));
        pair.write(at + 0x90 + slot, uint8_t(0x08 | (channel + 3 * op) % 8));
      }
      pair.write(at + 0xB0, uint8_t(channel << 3 | (channel + 2) % 8));
      pair.write(at + 0xB4, uint8_t(0xC0 | 2 << 4 | 1));
      pair.write(at + 0xA4, uint8_t(0x20 | channel));
      pair.write(at + 0xA0, uint8_t(0x30 + 16 * channel));
      pair.write(0x28, uint8_t(0xF0 | (channel < 3 ? channel : channel + 1)));
    }
    for (int length = 1; length <= 600; length += 7) {
      const uint32_t channel = uint32_t(length % 6);
      const uint8_t code = uint8_t(channel < 3 ? channel : channel + 1);
      if (length % 5 == 0) pair.write(0x28, code);
      if (length % 5 == 2) pair.write(0x28, uint8_t(0xF0 | code));
      ASSERT_TRUE(pair.generate(length)) << chip.name << ":\n" << pair.mismatch();
    }
    EXPECT_GE(pair.loudest(), chip.heard) << chip.name;
  }
}
