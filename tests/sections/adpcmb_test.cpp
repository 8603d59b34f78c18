// ADPCM-B block: memory writes through the data port in both address units, the stop and limit
// addresses and the wrap round the memory, the decoder's steps and bounds, delta-N, level,
// pan, repeat, end of sample, reset, and the section volume's effect on the output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "ym2608/adpcmb.h"

using namespace fm;
using namespace ssg;
using namespace ym2608;

namespace {

constexpr uint32_t kMemorySize = 262144;

struct AdpcmRig {
  std::vector<uint8_t> memory = std::vector<uint8_t>(kMemorySize, 0xEE);
  AdpcmB adpcm{};
  AdpcmRig() {
    adpcmbAttachMemory(&adpcm, memory.data(), kMemorySize);
    adpcmbReset(&adpcm);
  }
  void write(uint8_t reg, uint8_t data) { adpcmbWrite(&adpcm, reg, data); }
  void addresses(uint16_t start, uint16_t stop) {
    write(0x02, start & 0xFF);
    write(0x03, start >> 8);
    write(0x04, stop & 0xFF);
    write(0x05, stop >> 8);
  }
  // Memory-write sequence as PC-98 software does it; x8 selects the 32-byte address unit.
  void upload(const std::vector<uint8_t>& bytes, uint16_t start, uint16_t stop, bool x8 = true) {
    write(0x00, 0x01);
    write(0x00, 0x60);
    write(0x01, x8 ? 0x02 : 0x00);
    addresses(start, stop);
    for (uint8_t byte : bytes) write(0x08, byte);
    write(0x00, 0x00);
  }
  void play(uint16_t start, uint16_t stop, uint16_t deltaN, uint8_t level, uint8_t pan = 0xC0,
            bool repeat = false, bool x8 = true) {
    write(0x01, pan | (x8 ? 0x02 : 0x00));
    addresses(start, stop);
    write(0x09, deltaN & 0xFF);
    write(0x0A, deltaN >> 8);
    write(0x0B, level);
    write(0x00, repeat ? 0xB0 : 0xA0);
  }
  std::vector<int32_t> render(int frames) {
    std::vector<int32_t> stereo(2 * frames);
    adpcmbMix(&adpcm, stereo.data(), frames);
    return stereo;
  }
};

int32_t peak(const std::vector<int32_t>& stereo, int side) {
  int32_t best = 0;
  for (size_t i = side; i < stereo.size(); i += 2) best = std::max(best, std::abs(stereo[i]));
  return best;
}

TEST(AdpcmB, MemoryWritesUseTheAddressUnitOfTheRamType) {
  struct Case {
    bool x8;
    uint16_t start, stop;
    uint32_t firstByte, lastByte;  // the stop unit's last byte is stored, nothing after it
  } cases[] = {
      {true, 1, 1, 32, 63},
      {false, 1, 2, 4, 11},
      {true, 0x2000, 0x2000, 0, 31},              // beyond 256 KiB: wraps to the start
      {true, 0xFFFF, 0xFFFF, 0x3FFE0, 0x3FFFF},   // the highest unit lands at the top
      {false, 0xFFFF, 0xFFFF, 0x3FFFC, 0x3FFFF},
  };
  for (const Case& c : cases) {
    AdpcmRig rig;
    std::vector<uint8_t> bytes(100);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i + 1);
    rig.upload(bytes, c.start, c.stop, c.x8);
    uint32_t length = c.lastByte - c.firstByte + 1;
    for (uint32_t i = 0; i < length; ++i) ASSERT_EQ(rig.memory[c.firstByte + i], i + 1) << c.start;
    EXPECT_EQ(std::count(rig.memory.begin(), rig.memory.end(), 0xEE), long(kMemorySize - length)) << c.start;
  }
}

TEST(AdpcmB, MemoryWritesWrapToZeroAfterTheLimitUnit) {
  AdpcmRig rig;
  rig.write(0x0C, 0);  // limit unit 0
  rig.write(0x0D, 0);
  std::vector<uint8_t> bytes(6, 0x11);
  rig.upload(bytes, 0, 3, false);  // x1: limit ends at byte 3, so bytes 4.. go to 0..
  EXPECT_EQ(rig.memory[3], 0x11);
  EXPECT_EQ(rig.memory[4], 0xEE);
}

TEST(AdpcmB, DecoderStepsFollowTheAdaptationTable) {
  // Delta-N 0x8000: one code every two samples; the decoder state after each code.
  struct Step {
    uint8_t code;
    int32_t decoded, stepSize;
  } steps[] = {
      {0x7, 238, 303},  {0x7, 806, 724},   {0x7, 2163, 1730}, {0xF, -1080, 4135},
      {0x0, -564, 3682}, {0x4, 3578, 4429}, {0x8, 3025, 3944}, {0x3, 6476, 3512},
  };
  AdpcmRig rig;
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i < std::size(steps); i += 2) bytes.push_back(uint8_t(steps[i].code << 4 | steps[i + 1].code));
  rig.upload(bytes, 0, 0);
  rig.play(0, 0, 0x8000, 255);
  for (const Step& step : steps) {
    rig.render(2);
    EXPECT_EQ(rig.adpcm.decoded, step.decoded) << "code " << int(step.code);
    EXPECT_EQ(rig.adpcm.stepSize, step.stepSize) << "code " << int(step.code);
  }
}

TEST(AdpcmB, DecoderClampsItsAccumulatorAndStepSize) {
  AdpcmRig rig;
  rig.upload(std::vector<uint8_t>(32, 0x77), 0, 0);
  rig.play(0, 0, 0xFFFF, 255);
  rig.render(60);
  EXPECT_EQ(rig.adpcm.decoded, 32767);
  EXPECT_EQ(rig.adpcm.stepSize, 24576);
  EXPECT_EQ(peak(rig.render(2), 0), (32767 * 255) >> 9);
  AdpcmRig quiet;
  quiet.upload(std::vector<uint8_t>(32, 0x00), 0, 0);
  quiet.play(0, 0, 0xFFFF, 255);
  quiet.render(60);
  EXPECT_EQ(quiet.adpcm.stepSize, 127);
}

TEST(AdpcmB, DeltaNSetsTheCodeRate) {
  for (uint16_t deltaN : {0x1000, 0x4000, 0x8000, 0xFFFF}) {
    AdpcmRig rig;
    rig.upload(std::vector<uint8_t>(32 * 256, 0x11), 0, 255);
    rig.play(0, 255, deltaN, 255);
    rig.render(10000);
    // Codes consumed = carries out of the 16-bit accumulator.
    uint32_t codes = 2 * rig.adpcm.address + (rig.adpcm.lowNibbleNext ? 1 : 0);
    EXPECT_EQ(codes, uint32_t(10000) * deltaN >> 16) << deltaN;
  }
}

TEST(AdpcmB, PlaybackEndsAfterTheStopUnitOrRepeatsFromTheStart) {
  AdpcmRig once;
  once.upload(std::vector<uint8_t>(32, 0x11), 0, 0);
  once.play(0, 0, 0x8000, 255);
  std::vector<int32_t> out = once.render(200);
  // 64 codes at two samples each, then silence.
  EXPECT_NE(out[2 * 120], 0);
  EXPECT_FALSE(once.adpcm.playing);
  EXPECT_TRUE(std::all_of(out.begin() + 2 * 128, out.end(), [](int32_t v) { return v == 0; }));

  AdpcmRig looped;
  looped.upload(std::vector<uint8_t>(32, 0x11), 0, 0);
  looped.play(0, 0, 0x8000, 255, 0xC0, true);
  std::vector<int32_t> first = looped.render(128), second = looped.render(128);
  EXPECT_TRUE(looped.adpcm.playing);
  // Every repeated pass starts with the previous pass's last code decoded from a fresh state.
  EXPECT_EQ(second, looped.render(128));
  EXPECT_NE(first, second);
}

TEST(AdpcmB, ResetStopsPlaybackAndKeepsTheMemoryAndVolume) {
  AdpcmRig rig;
  rig.upload(std::vector<uint8_t>(64, 0x35), 0, 1);
  adpcmbSetVolume(&rig.adpcm, -2);
  rig.play(0, 1, 0x4000, 255);
  rig.render(50);
  rig.write(0x00, 0x01);
  EXPECT_FALSE(rig.adpcm.playing);
  EXPECT_EQ(rig.adpcm.decoded, 0);
  EXPECT_EQ(peak(rig.render(10), 0), 0);
  adpcmbReset(&rig.adpcm);
  EXPECT_EQ(rig.memory[63], 0x35);
  EXPECT_EQ(rig.adpcm.registers[0x0C], 0xFF);  // limit 0xFFFF
  EXPECT_EQ(rig.adpcm.volumeAmount, -2);
}

TEST(AdpcmB, PanRoutesToEachSide) {
  struct Case {
    uint8_t pan;
    bool left, right;
  } cases[] = {{0xC0, true, true}, {0x80, true, false}, {0x40, false, true}, {0x00, false, false}};
  for (const Case& c : cases) {
    AdpcmRig rig;
    rig.upload(std::vector<uint8_t>(32, 0x44), 0, 0);
    rig.play(0, 0, 0x4000, 255, c.pan);
    std::vector<int32_t> out = rig.render(100);
    EXPECT_EQ(peak(out, 0) > 0, c.left) << int(c.pan);
    EXPECT_EQ(peak(out, 1) > 0, c.right) << int(c.pan);
  }
}

TEST(AdpcmB, NeverPlaysWithoutMemory) {
  AdpcmB adpcm{};
  adpcmbAttachMemory(&adpcm, nullptr, kMemorySize);
  adpcmbReset(&adpcm);
  for (uint8_t reg : {0x00, 0x01, 0x02, 0x08, 0x08}) adpcmbWrite(&adpcm, reg, 0x60);
  adpcmbWrite(&adpcm, 0x0B, 255);
  adpcmbWrite(&adpcm, 0x0A, 0x40);
  adpcmbWrite(&adpcm, 0x00, 0xA0);
  std::vector<int32_t> out(200);
  adpcmbMix(&adpcm, out.data(), 100);
  EXPECT_FALSE(adpcm.playing);
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](int32_t v) { return v == 0; }));
}

// The output level of a steady loud passage under a section volume, relative to volume 0.
double levelAtVolume(int32_t amount) {
  AdpcmRig rig;
  rig.upload(std::vector<uint8_t>(32, 0xFF), 0, 0);  // falls to the accumulator's limit
  adpcmbSetVolume(&rig.adpcm, amount);
  rig.play(0, 0, 0x4000, 255, 0xC0, true);
  return peak(rig.render(2000), 0);
}

TEST(AdpcmB, SectionVolumeSteps) {
  const double full = levelAtVolume(0);
  ASSERT_GT(full, 1000);
  struct Case {
    int32_t amount;  // louder when positive; the setting in the file is its negation
    double decibels;
  } cases[] = {{-1, 0}, {-2, -0.75}, {-10, -4.5}, {-60, -30}, {20, 9.75}, {100, 9.75}};
  for (const Case& c : cases) {
    double measured = 20 * std::log10(levelAtVolume(c.amount) / full);
    EXPECT_NEAR(measured, c.decibels, 0.05 + std::abs(c.decibels) / 400) << "amount " << c.amount;
  }
  EXPECT_EQ(full, 16320);
  EXPECT_EQ(levelAtVolume(-191), 1);  // 127 steps: the faintest trace of -16320 is still there
  EXPECT_EQ(levelAtVolume(-192), 0);  // 128 steps: silent
  AdpcmRig unity;
  adpcmbSetVolume(&unity.adpcm, 0);
  EXPECT_EQ(unity.adpcm.volumeMantissa, 65536);
  EXPECT_EQ(unity.adpcm.volumeShift, 16);
}

}  // namespace
