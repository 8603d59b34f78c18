// The fast FM engine held to the model: random register programs over every FM register of both
// banks, with writes between runs of every length, compared on every output sample and on every
// operator's phase, envelope level and state after each run.
#include <gtest/gtest.h>

#include <cstdio>

#include "fast_engine_pair.h"
#include "register_program.h"

using namespace fm_model;

TEST(FMmodelDifferential, FastEngineMatchesTheModelOnRandomRegisterPrograms) {
  constexpr uint32_t kPrograms = 24;
  constexpr size_t kProgramBytes = 6000;
  constexpr uint64_t kSampleBudget = 250000;
  uint64_t samples = 0;
  int silent = 0;
  for (uint32_t seed = 1; seed <= kPrograms; ++seed) {
    FastEnginePair pair;
    const std::vector<uint8_t> program = randomProgram(seed, kProgramBytes);
    ASSERT_TRUE(runRegisterProgram(&pair, program.data(), program.size(), kSampleBudget))
        << "program " << seed << ":\n" << pair.mismatch();
    samples += pair.samples();
    if (pair.loudest() < 1000) ++silent;
  }
  std::printf("%u programs, %llu samples compared, %d of them nearly silent\n", kPrograms,
              static_cast<unsigned long long>(samples), silent);
  EXPECT_EQ(silent, 0) << "programs that hardly sound test little";
}

// Runs of every length from 1 to 1024 samples in turn, with a write between each two, on voices
// whose levels keep moving: an SSG-type envelope, the tremolo, the vibrato, slow and fast rates.
TEST(FMmodelDifferential, FastEngineMatchesTheModelForEveryRunLength) {
  FastEnginePair pair;
  pair.write(0x29, 0x80);
  pair.write(0x22, 0x0D);  // LFO rate 5
  for (uint32_t channel = 0; channel < 6; ++channel) {
    const uint32_t at = (channel >= 3 ? 0x100 : 0) + channel % 3;
    for (uint32_t slot = 0; slot < 16; slot += 4) {
      pair.write(at + 0x30 + slot, uint8_t(0x01 + slot / 4));
      pair.write(at + 0x40 + slot, uint8_t(4 * slot));
      pair.write(at + 0x50 + slot, uint8_t(0x14 + channel));
      pair.write(at + 0x60 + slot, uint8_t(0x88 + slot / 2));
      pair.write(at + 0x70 + slot, 0x05);
      pair.write(at + 0x80 + slot, 0x37);
      pair.write(at + 0x90 + slot, channel == 1 ? 0x0A : 0x00);
    }
    pair.write(at + 0xB0, uint8_t(channel + 1));
    pair.write(at + 0xB4, uint8_t(0xC0 | (channel % 4) << 4 | channel));
    pair.write(at + 0xA4, uint8_t(0x20 | channel));
    pair.write(at + 0xA0, 0x40);
  }
  for (int length = 1; length <= 1024; ++length) {
    const int channel = length % 6;
    const uint8_t code = uint8_t(channel < 3 ? channel : channel + 1);
    if (length % 7 == 0)
      pair.write(0x28, code);  // key off
    else if (length % 7 == 1)
      pair.write(0x28, uint8_t(0xF0 | code));
    else
      pair.write((channel >= 3 ? 0x140u : 0x40u) + uint32_t(channel % 3) + 4u * (length % 4), uint8_t(length % 40));
    ASSERT_TRUE(pair.generate(length)) << pair.mismatch();
  }
}
