// Several YM2608 chips at once: each keeps its own clock, output rate, registers and rhythm
// kit, and mixing one never moves another.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/device_calls.h"
#include "ym2608/sine_voice.h"
#include "ym2608/ym2608_chip.h"

using namespace fm;
using namespace ssg;
using namespace ym2608;

namespace {

// A mono 16-bit PCM WAVE image of `count` samples of `value`.
std::vector<uint8_t> constantWav(int16_t value, uint32_t count) {
  auto put32 = [](std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
  };
  std::vector<uint8_t> wav = {'R', 'I', 'F', 'F'};
  put32(wav, 36 + 2 * count);
  for (char c : std::string("WAVEfmt ")) wav.push_back(uint8_t(c));
  put32(wav, 16);
  for (uint8_t b : {1, 0, 1, 0}) wav.push_back(b);  // PCM, one channel
  put32(wav, 44100);
  put32(wav, 88200);
  for (uint8_t b : {2, 0, 16, 0}) wav.push_back(b);
  for (char c : std::string("data")) wav.push_back(uint8_t(c));
  put32(wav, 2 * count);
  for (uint32_t i = 0; i < count; ++i) {
    wav.push_back(uint8_t(value & 0xFF));
    wav.push_back(uint8_t(uint16_t(value) >> 8));
  }
  return wav;
}

// Six instruments decoded from WAVE bytes, as a caller hands them to a chip.
RhythmKit kitFromWavBytes() {
  RhythmKit kit{};
  for (dsp::MonoSamples& sample : kit.samples) {
    const std::vector<uint8_t> wav = constantWav(20000, 4410);
    EXPECT_TRUE(dsp::parseMonoWav(wav.data(), wav.size(), kRhythmDataLimitBytes, &sample));
  }
  kit.loaded = true;
  return kit;
}

std::vector<int32_t> mix(Ym2608Chip& chip, int32_t frames) {
  std::vector<int32_t> out(size_t(frames) * 2, 0);
  mixDevice(chip.device(), out.data(), frames);
  return out;
}

// Frequency from the upward zero crossings of the left channel.
double leftFrequency(const std::vector<int32_t>& stereo, double rate) {
  double first = -1, last = -1;
  int crossings = 0;
  for (size_t i = 2 * (size_t(rate) / 10); i + 2 < stereo.size(); i += 2) {
    if (stereo[i] < 0 && stereo[i + 2] >= 0) {
      double t = double(i / 2) + double(-stereo[i]) / (stereo[i + 2] - stereo[i]);
      if (first < 0) first = t;
      last = t;
      ++crossings;
    }
  }
  return (crossings - 1) * rate / (last - first);
}

double energy(const std::vector<int32_t>& samples) {
  double sum = 0;
  for (int32_t s : samples) sum += double(s) * s;
  return sum;
}

void keySine(Ym2608Chip& chip) {
  writeSineVoice([&chip](uint32_t address, uint32_t data) { writeAt(chip.device(), address, data); }, 0, 1024, 4);
  writeAt(chip.device(), 0x28, keyAllOperators(0, true));
}

TEST(ChipObjects, TwoChipsAtOnceKeepTheirOwnClockAndOutputRate) {
  Ym2608Chip pc98, doubled;
  ASSERT_TRUE(pc98.init(3993600, 44100, true, nullptr));
  ASSERT_TRUE(doubled.init(7987200, 48000, true, nullptr));
  keySine(pc98);
  keySine(doubled);
  // Mixed in turns, so that any state shared between the two would show.
  std::vector<int32_t> a, b;
  for (int i = 0; i < 100; ++i) {
    std::vector<int32_t> partA = mix(pc98, 441), partB = mix(doubled, 480);
    a.insert(a.end(), partA.begin(), partA.end());
    b.insert(b.end(), partB.begin(), partB.end());
  }
  // F-number 1024, block 4: 1024 * 2^3 * (clock / 72) / 2^20 Hz.
  const double expected = 1024.0 * 8 * (3993600.0 / 72) / (1 << 20);
  EXPECT_NEAR(1200 * std::log2(leftFrequency(a, 44100) / expected), 0, 1.0);
  EXPECT_NEAR(1200 * std::log2(leftFrequency(b, 48000) / (2 * expected)), 0, 1.0);

  // The same chip alone gives the same samples: nothing of the other reached it.
  Ym2608Chip alone;
  ASSERT_TRUE(alone.init(3993600, 44100, true, nullptr));
  keySine(alone);
  EXPECT_EQ(mix(alone, 44100), a);
}

TEST(ChipObjects, WritesResetsAndVolumesStayWithTheirChip) {
  Ym2608Chip first, second;
  ASSERT_TRUE(first.init(3993600, 44100, true, nullptr));
  ASSERT_TRUE(second.init(3993600, 44100, true, nullptr));
  keySine(first);
  keySine(second);
  second.setFmVolume(-20);
  resetDevice(first.device());
  const double firstEnergy = energy(mix(first, 4410));
  const double secondEnergy = energy(mix(second, 4410));
  EXPECT_EQ(firstEnergy, 0);  // reset silenced the first chip only
  EXPECT_GT(secondEnergy, 0);
}

TEST(ChipObjects, RhythmKitHandedInAsWavBytesPlaysOnlyOnItsChip) {
  Ym2608Chip withKit, withoutKit;
  RhythmKit kit = kitFromWavBytes();
  ASSERT_TRUE(withKit.init(3993600, 44100, true, &kit));
  EXPECT_FALSE(kit.loaded);  // the chip took the samples over
  EXPECT_EQ(kit.samples[0].data, nullptr);
  ASSERT_TRUE(withoutKit.init(3993600, 44100, true, nullptr));
  for (Ym2608Chip* chip : {&withKit, &withoutKit}) {
    writeAt(chip->device(), 0x11, 63);
    writeAt(chip->device(), 0x18, 0xC0 | 31);
    writeAt(chip->device(), 0x10, 0x01);  // bass drum
  }
  EXPECT_GT(energy(mix(withKit, 2205)), 0);
  EXPECT_EQ(energy(mix(withoutKit, 2205)), 0);
}

TEST(ChipObjects, ChipBeforeInitIsSilentAndTakesResetsAndWrites) {
  Ym2608Chip chip;
  resetDevice(chip.device());
  keySine(chip);
  EXPECT_EQ(energy(mix(chip, 441)), 0);
  EXPECT_FALSE(chip.init(0, 44100, true, nullptr));
  resetDevice(chip.device());
  EXPECT_EQ(energy(mix(chip, 441)), 0);
}

}  // namespace
