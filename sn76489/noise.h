// One move of the noise shift register: it shifts right, its output is bit 0, and the new top
// bit is bit 0 itself (periodic noise: one high step per register width of shifts) or bit 0
// XORed with the version's tap (white noise). Neither rule can reach 0 from a nonzero state.
#pragma once
#include <cstdint>

#include "sn76489/variant.h"

namespace sn76489 {

inline uint16_t shiftNoise(uint16_t shiftRegister, bool white, const VariantTraits& traits) {
  const uint32_t tapped = white ? shiftRegister >> traits.whiteTap : 0u;
  const uint32_t top = (shiftRegister ^ tapped) & 1u;
  return static_cast<uint16_t>(shiftRegister >> 1 | top << (traits.width - 1));
}

}  // namespace sn76489
