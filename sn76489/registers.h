// The chip's registers as its one write port fills them: three 10-bit tone periods, four 4-bit
// attenuations, the 3-bit noise control, and the register that the last latch byte named.
#pragma once
#include <cstdint>

namespace sn76489 {

constexpr int kToneChannels = 3;
constexpr int kChannels = 4;  // the three tones, then the noise
constexpr int kNoiseChannel = 3;

struct Registers {
  uint16_t tonePeriod[kToneChannels];
  uint8_t attenuation[kChannels];
  uint8_t noiseControl;
  uint8_t latchedChannel;      // 0-2 tone, 3 noise
  bool latchedAttenuation;     // else the tone period, or the noise control for channel 3
};

// Every attenuation 15 (silent), every period 0, noise control 0, tone 1's period latched.
void resetRegisters(Registers* registers);

// Applies one port byte: a latch byte (bit 7 set) names a register and sets its low 4 bits at
// once; a data byte puts its 6 bits into the latched register, as the high bits of a tone period
// or as the low 4 bits of an attenuation or the noise control. True when the byte wrote the
// noise control, which sends the shift register back to its seed.
bool writePort(Registers* registers, uint8_t byte);

// Noise control fields: bit 2 white noise (else periodic), bits 1-0 the shift rate.
inline bool noiseIsWhite(uint8_t noiseControl) { return (noiseControl & 0x04) != 0; }
inline uint8_t noiseRate(uint8_t noiseControl) { return noiseControl & 0x03; }
// Shift rate 3 takes its shifts from tone 3 rather than from the noise channel's own divider.
constexpr uint8_t kNoiseRateFromToneThree = 3;
// The noise divider's period in counter steps for shift rates 0-2: 16, 32, 64.
inline uint16_t noisePeriod(uint8_t rate) { return static_cast<uint16_t>(16u << rate); }

}  // namespace sn76489
