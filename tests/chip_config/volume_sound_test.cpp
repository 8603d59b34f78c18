// The volume settings as heard: plugin.ini read by configureChip into the real chip, an FM tone
// and an SSG tone mixed, and their loudness compared with the same tone at volume 0.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../platform/scratch_folder.h"
#include "chip/configure_chip.h"
#include "chip/sound_chip.h"
#include "tests/support/sound_chip_calls.h"

using namespace chip;

namespace {

constexpr int32_t kFrames = 44100 / 2;
constexpr int32_t kSettle = 44100 / 20;  // the attack and the resampler's start are left out

// One FM channel, algorithm 7, a single carrier at full level holding its note.
void playFmTone() {
  chipWrite(0xB0, 0x07);
  chipWrite(0xB4, 0xC0);
  for (uint32_t slot : {0x0u, 0x4u, 0x8u, 0xCu}) {
    chipWrite(0x30 + slot, 0x01);
    chipWrite(0x40 + slot, slot == 0xC ? 0x00 : 0x7F);
    chipWrite(0x50 + slot, 0x1F);
    chipWrite(0x60 + slot, 0x00);
    chipWrite(0x70 + slot, 0x00);
    chipWrite(0x80 + slot, 0x0F);
  }
  chipWrite(0xA4, (4 << 3) | 0x02);
  chipWrite(0xA0, 0x69);
  chipWrite(0x28, 0xF0);
}

// SSG channel A: a square tone at full fixed level.
void playSsgTone() {
  chipWrite(0x00, 0x1C);
  chipWrite(0x01, 0x01);
  chipWrite(0x07, 0x3E);
  chipWrite(0x08, 0x0F);
}

double rmsOf(void (*play)()) {
  chipReset();
  play();
  std::vector<int32_t> buffer(size_t(kFrames) * 2, 0);
  chipMix(buffer.data(), kFrames);
  double sum = 0;
  for (int32_t i = kSettle * 2; i < kFrames * 2; ++i) sum += double(buffer[size_t(i)]) * buffer[size_t(i)];
  return std::sqrt(sum / double((kFrames - kSettle) * 2));
}

class VolumeAsHeard : public testing::Test {
 protected:
  // Configures the chip from a plugin.ini holding `key`=`value` and measures the tone.
  double levelWith(const std::string& key, const std::string& value, void (*play)()) {
    writeWholeFile(folder.file("plugin.ini"), "[OMBRIX]\n" + key + "=" + value + "\n");
    song::SongSettings songSettings{};
    configureChipFromFolder(soundChipSetup(), folder.path().c_str(), &songSettings);
    return rmsOf(play);
  }
  ScratchFolder folder;
};

TEST_F(VolumeAsHeard, FmFollowsHalfDecibelStepsWithItsLimits) {
  const double unity = levelWith("VolumeFM", "0", playFmTone);
  ASSERT_GT(unity, 100.0);
  struct Case {
    const char* setting;
    double gain;
  };
  const Case cases[] = {
      {"-10", std::pow(10.0, 10 / 40.0)},   // 5 dB louder
      {"-100", std::pow(10.0, 20 / 40.0)},  // held at -20: 10 dB louder
      {"10", std::pow(10.0, -10 / 40.0)},   // 5 dB quieter
      {"169", 0.0},
      {"192", 0.0},
  };
  for (const Case& c : cases) {
    const double level = levelWith("VolumeFM", c.setting, playFmTone);
    if (c.gain == 0.0) {
      EXPECT_EQ(level, 0.0) << "VolumeFM=" << c.setting;
    } else {
      EXPECT_NEAR(level / unity, c.gain, c.gain * 0.01) << "VolumeFM=" << c.setting;
    }
  }
  EXPECT_GT(levelWith("VolumeFM", "168", playFmTone), 0.0);
}

TEST_F(VolumeAsHeard, SsgHasNoLimitOnItsBoost) {
  const double unity = levelWith("VolumeSSG", "0", playSsgTone);
  ASSERT_GT(unity, 10.0);
  EXPECT_NEAR(levelWith("VolumeSSG", "-40", playSsgTone) / unity, 10.0, 0.2);
  EXPECT_NEAR(levelWith("VolumeSSG", "10", playSsgTone) / unity, std::pow(10.0, -0.25), 0.02);
}

}  // namespace
