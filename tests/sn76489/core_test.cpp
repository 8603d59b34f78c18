// The core against the plain step-by-step model under random bytes and random call lengths on
// both versions, which also shows that no byte sequence and no timing makes it fail; a copied
// chip goes on exactly as the original; and which writes reach the port.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "plain_dcsg.h"
#include "sn76489/sn76489.h"

using sn76489::Sn76489;
using sn76489::Variant;

namespace {

// Bytes weighted towards what songs send: short periods and noise control writes turn up
// often enough that every path (held periods, period 1 on the discrete part, tone 3 clocking
// the noise) is met within a few hundred writes.
uint8_t songLikeByte(std::mt19937& random) {
  switch (random() % 4) {
    case 0: return static_cast<uint8_t>(0xE0 | (random() % 8));              // noise control
    case 1: return static_cast<uint8_t>(0x80 | (random() % 0x80));           // any latch byte
    case 2: return static_cast<uint8_t>(random() % 3);                       // a short period's high bits
    default: return static_cast<uint8_t>(random());
  }
}

TEST(Sn76489Core, MatchesThePlainModelUnderAnyBytesAndTiming) {
  for (Variant variant : {Variant::kSegaIntegrated, Variant::kTiDiscrete}) {
    SCOPED_TRACE(variant == Variant::kSegaIntegrated ? "Sega" : "discrete");
    std::mt19937 random(variant == Variant::kSegaIntegrated ? 76489 : 489);
    Sn76489 chip(variant);
    PlainDcsg model(variant == Variant::kSegaIntegrated);
    std::vector<int32_t> out;
    uint64_t sample = 0;
    for (int round = 0; round < 4000; ++round) {
      for (int writes = random() % 4; writes > 0; --writes) {
        const uint8_t byte = songLikeByte(random);
        chip.write(0, 0, byte);
        model.write(byte);
      }
      // Mostly short calls, some far longer than any counter period.
      const int frames = random() % 8 == 0 ? static_cast<int>(random() % 6000) : static_cast<int>(random() % 40);
      out.assign(frames, -1);
      chip.generate(out.data(), frames);
      for (int i = 0; i < frames; ++i, ++sample) {
        ASSERT_EQ(out[i], model.step()) << "sample " << sample << ", round " << round;
      }
    }
  }
}

TEST(Sn76489Core, ACopyGoesOnAsTheOriginal) {
  Sn76489 chip(Variant::kTiDiscrete);
  for (uint8_t byte : {0x90, 0x8D, 0x0C, 0xB2, 0xA5, 0x03, 0xF0, 0xE4}) chip.write(0, 0, byte);
  std::vector<int32_t> first(5000), second(5000);
  chip.generate(first.data(), 1234);
  Sn76489 copy = chip;
  chip.generate(first.data(), 5000);
  copy.generate(second.data(), 5000);
  EXPECT_EQ(first, second);
}

// Tone 1 at full level with period 0x80: it is high for steps 1-128 and 257-384, so whether the
// writes reached the port shows at step 300.
TEST(Sn76489Core, OnlyFirstBankWritesOutsideRegisterOneReachThePort) {
  struct Route {
    uint32_t bank, reg;
    bool reachesPort;
  };
  for (const Route route : {Route{0, 0, true}, Route{0, 2, true}, Route{0, 0xFF, true},
                            Route{0, sn76489::kStereoRegister, false}, Route{1, 0, false}}) {
    SCOPED_TRACE(testing::Message() << "bank " << route.bank << ", register " << route.reg);
    Sn76489 chip(Variant::kSegaIntegrated);
    for (uint8_t byte : {0x80, 0x08}) chip.write(route.bank, route.reg, byte);
    chip.write(route.bank, route.reg, 0x90);
    std::vector<int32_t> out(300);
    chip.generate(out.data(), 300);
    EXPECT_EQ(out[299], route.reachesPort ? 8191 : 0);
  }
}

TEST(Sn76489Core, ResetSilencesAndNothingIsWrittenForNoFrames) {
  Sn76489 chip(Variant::kSegaIntegrated);
  for (uint8_t byte : {0x90, 0x81, 0x00, 0xF0, 0xE7}) chip.write(0, 0, byte);  // a held tone, noise
  std::vector<int32_t> out(64, -1);
  chip.generate(out.data(), 0);
  chip.generate(out.data(), -5);
  EXPECT_EQ(out[0], -1);
  chip.reset();
  chip.generate(out.data(), 64);
  EXPECT_EQ(out, std::vector<int32_t>(64, 0));
}

}  // namespace
