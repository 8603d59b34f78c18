// What leaves the chip: the OPL and OPL2 send their 16-bit sum to the external DAC as a
// floating-point word, the OPL3 each output's sum as a plain 16-bit word.
#pragma once
#include <cstdint>

namespace opl {

// The DAC word: the sum kept to 10 bits past its leading one (a 3-bit exponent and a mantissa),
// rounded towards minus infinity; beyond 16 bits it clips.
inline int32_t dacWord(int32_t sum) {
  // The bits dropped for each magnitude >> 9 (0 ... 63): its bit length.
  static constexpr uint8_t kDropped[64] = {0, 1, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4,
                                           5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5,
                                           6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6,
                                           6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6};
  if (sum > 32767) return 32767;
  if (sum < -32768) return -32768;
  const uint32_t magnitude = static_cast<uint32_t>(sum < 0 ? -sum - 1 : sum);
  return sum & ~((1 << kDropped[magnitude >> 9]) - 1);
}

inline int32_t clamp16(int32_t sum) { return sum > 32767 ? 32767 : (sum < -32768 ? -32768 : sum); }

}  // namespace opl
