// The fields of the SSG's register bytes (registers 0x00-0x0F), named so that no part of the
// SSG decodes a register with a bare mask of its own.
#pragma once
#include <cstdint>

namespace ssg {

// The SSG answers 16 registers; addresses beyond them wrap.
constexpr uint32_t kSsgRegisters = 0x10;

// 0x00-0x05: a channel's 12-bit tone period, from its fine byte and the low nibble of its coarse.
inline uint32_t ssgTonePeriodField(uint8_t fine, uint8_t coarse) {
  return fine | static_cast<uint32_t>(coarse & 0x0F) << 8;
}
constexpr uint32_t kSsgNoisePeriodRegister = 0x06;
inline uint32_t ssgNoisePeriodField(uint8_t v) { return v & 0x1F; }
// 0x07: the mixer; a set bit turns a channel's tone (bits 0-2) or noise (bits 3-5) off.
constexpr uint32_t kSsgMixerRegister = 0x07;
inline bool ssgToneOffField(uint8_t mixer, int channel) { return (mixer >> channel & 1) != 0; }
inline bool ssgNoiseOffField(uint8_t mixer, int channel) {
  return (mixer >> (channel + 3) & 1) != 0;
}
// 0x08-0x0A: a channel's level; bit 4 hands it to the envelope, else bits 3-0 hold it.
constexpr uint32_t kSsgLevelRegisters = 0x08;
inline bool ssgEnvelopeLevelField(uint8_t v) { return (v & 0x10) != 0; }
inline uint32_t ssgFixedLevelField(uint8_t v) { return v & 0x0F; }
// 0x0B-0x0C: the envelope period, fine and coarse byte; 0x0D: the envelope shape.
constexpr uint32_t kSsgEnvelopePeriodLow = 0x0B;
constexpr uint32_t kSsgEnvelopeShapeRegister = 0x0D;
inline bool ssgShapeContinues(uint8_t shape) { return (shape & 8) != 0; }
inline bool ssgShapeAttacks(uint8_t shape) { return (shape & 4) != 0; }
inline bool ssgShapeAlternates(uint8_t shape) { return (shape & 2) != 0; }
inline bool ssgShapeHolds(uint8_t shape) { return (shape & 1) != 0; }

}  // namespace ssg
