// The envelope generator's step tables, the same on every Yamaha FM chip of ours: a rate below 48
// steps on some of the samples its counter picks, by a pattern of 4 to 7 steps in 8 chosen by
// the rate's low two bits; from 48 up it steps every sample, by 1 to 8 units as the counter's
// low three bits pick.
#pragma once
#include <cstdint>

namespace fm {

// Envelope steps for rates below 48: pattern by rate & 3, indexed by (counter >> shift) & 7.
extern const uint8_t kEnvelopeSlowPattern[4][8];
// Envelope step sizes for rates 48-63, by the tick counter's low three bits.
extern const uint8_t kEnvelopeFastSteps[16][8];

// The 6-bit rate of the OPL and OPLL families' 4-bit rate registers with the key scaling added:
// 4 x the register's value plus the key scaling, at most 63; a register of 0 never moves.
inline uint8_t scaledEnvelopeRate(uint32_t rate4, uint32_t keyScaling) {
  const uint32_t rate = 4 * rate4 + keyScaling;
  return static_cast<uint8_t>(rate4 == 0 ? 0 : (rate > 63 ? 63 : rate));
}

}  // namespace fm
