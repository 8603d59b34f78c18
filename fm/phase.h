// Phase generator: key code, detune, multiple and the 20-bit phase accumulator of an operator.
#pragma once
#include <cstdint>

namespace fm {

// Key code (0-31) from block and F-number, without vibrato.
uint8_t keyCode(uint16_t fnumber, uint8_t block);

// Phase increment per FM sample: F-number (11 bits) doubled and moved by the vibrato offset
// (pmOffset, signed, wrapping in 12 bits), shifted by the block, detuned by dt (0-7) at key
// code kc, and multiplied by mul (0 means one half). The detuned word wraps in 17 bits, so a
// small F-number with a negative detune gives a very large increment, as on the chip.
uint32_t phaseIncrement(uint16_t fnumber, uint8_t block, int32_t pmOffset, uint8_t dt,
                        uint8_t kc, uint8_t mul);

// Vibrato offset for an F-number at LFO counter value lfoCounter (0-127) and sensitivity pms.
int32_t vibratoOffset(uint16_t fnumber, uint8_t pms, uint8_t lfoCounter);

// The phase accumulator is 20 bits wide; its top 10 bits address the sine.
constexpr uint32_t kPhaseMask = 0xFFFFF;
// The operator keeps phase and increment in the top 20 bits of a 32-bit word.
constexpr int kPhaseWordShift = 12;
constexpr int kPhaseWordSineShift = 32 - 10;

}  // namespace fm
