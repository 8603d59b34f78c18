// Rhythm mode's sources of sound besides the operators' own phases: the noise register, and the
// phases the high hat, snare drum and top cymbal play, made from the high hat's and the
// cymbal's phase bits and the noise.
#pragma once
#include <cstdint>

namespace opl {

// The 23-bit noise register, clocked every sample: this sample's noise bit is its bit 22; the
// next state shifts in bits 22, 8, 7 and 0 exclusive-ored.
inline uint32_t noiseBit(uint32_t noise) { return (noise >> 22) & 1; }
inline uint32_t noiseNext(uint32_t noise) {
  const uint32_t in = ((noise >> 22) ^ (noise >> 8) ^ (noise >> 7) ^ noise) & 1;
  return ((noise << 1) | in) & 0x7FFFFF;
}

// The square wave the high hat and the cymbal share, from the high hat's waveform index bits 2, 3
// and 7 and the cymbal's bits 3 and 5.
inline uint32_t drumSquare(uint32_t hatPhase, uint32_t cymbalPhase) {
  return (((hatPhase >> 2) ^ (hatPhase >> 7)) | (hatPhase >> 3) | ((cymbalPhase >> 5) ^ (cymbalPhase >> 3))) & 1;
}
inline uint32_t highHatPhase(uint32_t square, uint32_t noise) {
  return 512 * square + (noise == square ? 0xD0 : 0x34);
}
// The snare drum follows bit 8 of the high hat's phase, flipped by the noise.
inline uint32_t snareDrumPhase(uint32_t hatPhase, uint32_t noise) {
  return (256u << ((hatPhase >> 8) & 1)) ^ (256 * noise);
}
inline uint32_t topCymbalPhase(uint32_t square) { return 256 + 512 * square; }

}  // namespace opl
