// The drums' phases in rhythm mode. The high hat, snare and top cymbal do not play their own
// phase: they read bits of the high hat's and the top cymbal's phases and the noise register's
// output, and index their waveform with what these make.
#pragma once
#include <cstdint>

namespace ym2413 {

// The 23-bit noise register: 1 at power-on, never reset by software, clocked once a sample.
constexpr uint32_t kNoiseSeed = 1;
// This sample's noise bit (the register's top bit), the register moving on one place as it is
// read: the new bit 0 is bits 22, 8, 7 and 0 combined.
inline uint32_t noiseStep(uint32_t* noise) {
  const uint32_t bits = *noise;
  *noise = ((bits << 1) | (((bits >> 22) ^ (bits >> 8) ^ (bits >> 7) ^ bits) & 1)) & 0x7FFFFF;
  return bits >> 22;
}

// The phase indexes of the three drums that play patterns, from the 10-bit phase indexes of the
// high hat's and top cymbal's operators after this sample's step. Both cymbals share one bit
// made of three high-hat bits and two cymbal bits. (The reference emulator takes the high hat's
// three bits from the bass drum's carrier instead; its rhythm cases keep the two in step, and
// this follows the chip.)
struct DrumPhases {
  uint32_t highHat, snare, topCymbal;
};
inline DrumPhases drumPhases(uint32_t highHat, uint32_t topCymbal, uint32_t noise) {
  const uint32_t shared =
      (((highHat >> 2) ^ (highHat >> 7)) | (highHat >> 3) | ((topCymbal >> 5) ^ (topCymbal >> 3))) & 1;
  const uint32_t highHatBit8 = (highHat >> 8) & 1;
  return {512 * shared + (noise == shared ? 0xD0u : 0x34u), (256u << highHatBit8) ^ (256 * noise),
          256 + 512 * shared};
}

// A pair of drums on one channel (high hat and snare, tom and top cymbal) outputs the sum of
// their 9-bit values, limited to this range.
inline int32_t drumPairSum(int32_t first, int32_t second) {
  const int32_t sum = first + second;
  return sum < -257 ? -257 : sum > 256 ? 256 : sum;
}

}  // namespace ym2413
