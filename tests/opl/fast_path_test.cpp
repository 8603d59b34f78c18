// The module's block engine against the plain per-sample model: the same random register
// programs on both, every sample and the whole running state equal, on all three chips.
#include <gtest/gtest.h>

#include <vector>

#include "opl/chip.h"
#include "opl/plain_model.h"
#include "opl/random_program.h"

namespace {

const opl::Variant kVariants[] = {opl::Variant::Opl, opl::Variant::Opl2, opl::Variant::Opl3};

void expectBlocksFollowPlainModel(opl::Variant variant, uint32_t seed, int steps, int longestStretch) {
  opl::Chip fast(variant);
  opl::Chip plain = fast;
  const int outputs = opl::outputsPerFrame(variant);
  std::vector<int32_t> fastOut, plainOut;
  long frame = 0;
  for (const RandomStep& step : randomProgram(seed, steps, longestStretch)) {
    for (const RandomWrite& w : step.writes) {
      fast.write(w.bank, w.reg, w.data);
      plain.write(w.bank, w.reg, w.data);
    }
    fastOut.assign(static_cast<size_t>(step.frames * outputs), 0);
    plainOut.assign(fastOut.size(), 0);
    fast.generate(fastOut.data(), step.frames);
    plainGenerate(&plain, plainOut.data(), step.frames);
    for (size_t i = 0; i < fastOut.size(); ++i) {
      ASSERT_EQ(fastOut[i], plainOut[i]) << "seed " << seed << ", frame " << frame + static_cast<long>(i) / outputs;
    }
    frame += step.frames;
  }
  expectSameState(fast, plain);
}

}  // namespace

TEST(OplBlocks, FollowThePlainModelThroughRandomPrograms) {
  for (opl::Variant variant : kVariants) {
    for (uint32_t seed = 1; seed <= 12; ++seed) expectBlocksFollowPlainModel(variant, seed, 150, 3000);
  }
}

// Short stretches put block edges everywhere: against the vibrato's steps, CSM key-ons and keys.
TEST(OplBlocks, FollowThePlainModelInShortStretches) {
  for (opl::Variant variant : kVariants) {
    for (uint32_t seed = 100; seed < 106; ++seed) expectBlocksFollowPlainModel(variant, seed, 2000, 90);
  }
}
