// Every register and value written to the OPN2 and the OPM, in both banks and in banks and
// registers they do not have, with mixes of a frame or a few between the writes: nothing faults
// (the sanitizer builds watch every read), every mix makes its frames, and the chips come back to
// silence after a reset.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "ym2151/ym2151_chip.h"
#include "ym2612/ym2612_chip.h"

namespace {

template <class Chip>
void writeEverything(uint32_t clock) {
  auto chip = std::make_unique<Chip>();
  ASSERT_TRUE(chip->init(clock, 44100, true, nullptr));
  dsp::SoundDevice* device = chip->device();
  std::vector<int32_t> frames(2 * 64);
  uint32_t writes = 0;
  for (uint32_t data = 0; data < 256; ++data) {
    for (uint32_t bank = 0; bank < 3; ++bank) {
      for (uint32_t reg = 0; reg < 0x110; ++reg) {
        device->write(device, bank, reg, uint8_t(data ^ reg));
        if (++writes % 97 == 0) device->mix(device, frames.data(), int32_t(1 + writes % 64));
      }
    }
  }
  device->reset(device);
  std::fill(frames.begin(), frames.end(), 0);
  device->mix(device, frames.data(), 64);
  // The resampler's history is cleared with the chip: silence again at once.
  for (int32_t sample : frames) EXPECT_EQ(sample, 0);
}

}  // namespace

TEST(FmChipBadInput, EveryRegisterAndValueOfTheOpn2) { writeEverything<ym2612::Ym2612Chip>(7670453); }

TEST(FmChipBadInput, EveryRegisterAndValueOfTheOpm) { writeEverything<ym2151::Ym2151Chip>(4000000); }
