// Saturation to the signed 16-bit range: the width of the chip's sums and of every frame the
// module puts out.
#pragma once
#include <cstdint>

namespace dsp {

template <typename Value>
constexpr int16_t saturate16(Value value) {
  return static_cast<int16_t>(value > 32767 ? 32767 : (value < -32768 ? -32768 : value));
}

}  // namespace dsp
