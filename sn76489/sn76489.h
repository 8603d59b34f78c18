// The whole SN76489 (DCSG) at its native rate, clock / 16: three tone channels and the noise
// channel, each behind its attenuator, summed into one mono output. A plain value: copying it
// keeps a song's whole state, and any number can run at once.
#pragma once
#include <cstdint>
#include <type_traits>

#include "sn76489/divider.h"
#include "sn76489/registers.h"
#include "sn76489/variant.h"

namespace sn76489 {

// The chip's counters step once per 16 input clocks; it makes one sample per step.
constexpr uint32_t kClockDivider = 16;
// The Game Gear's stereo register, which S98 has no documented command for: a write to
// register 1 is left out, and the output stays mono.
constexpr uint32_t kStereoRegister = 1;

class Sn76489 {
 public:
  explicit Sn76489(Variant variant);

  // The power-on state: every channel silent (attenuation 15), every period 0, noise control 0
  // and the shift register at its seed. The variant stays.
  void reset();
  // One S98 write. Every byte of the chip is the data byte of a first-bank write; register 1
  // (the Game Gear's stereo byte) and second-bank writes have no effect. Effective from the next
  // sample.
  void write(uint32_t bank, uint32_t reg, uint8_t data);
  // Writes `frames` native samples to `out`: the sum of the channels, each 0 or its
  // attenuator's level (kAttenuationLevels: 0 to 8191 at attenuation 0). The output is
  // unipolar and carries the DC that the board's coupling capacitor removes.
  void generate(int32_t* out, int frames);

  Variant variant() const { return variant_; }

 private:
  void addTone(int32_t* out, int frames, int channel, const VariantTraits& traits);
  void addNoise(int32_t* out, int frames, const VariantTraits& traits);

  Variant variant_;
  Registers registers_;
  Divider tone_[kToneChannels];
  Divider noiseDivider_;  // rests while tone 3 clocks the shift register
  uint16_t shiftRegister_;
};

static_assert(std::is_trivially_copyable_v<Sn76489>, "a chip's state is kept by copying it");

}  // namespace sn76489
