// Phase generator: key code, detune, multiple and the 20-bit phase accumulator of an operator,
// the OPN family's from F-number and block, the OPM's from key code and key fraction.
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

// OPM: the 5-bit key code (4 x octave + note code / 4) of a key code register.
uint8_t opmKeyCode(uint8_t keyCodeRegister);
// OPM: the vibrato in key-fraction steps for the LFO's PM value and the channel's PMS.
int32_t opmVibratoOffset(int32_t pm, uint8_t pms);
// OPM: the phase increment per sample. The position in the octave in 1/64 semitones (note codes
// 3, 7, 11 play as the next code, 15 as the next octave's first) is moved by DT2 and the vibrato
// and folded into the octaves; the ROM's step for the octave is detuned by DT1 at the key code
// and multiplied by mul (0 means one half).
uint32_t opmPhaseIncrement(uint8_t keyCodeRegister, uint8_t keyFraction, uint8_t coarseDetune,
                           int32_t pmOffset, uint8_t dt, uint8_t mul);

// The phase accumulator is 20 bits wide; its top 10 bits address the sine.
constexpr uint32_t kPhaseMask = 0xFFFFF;
// The operator keeps phase and increment in the top 20 bits of a 32-bit word.
constexpr int kPhaseWordShift = 12;
constexpr int kPhaseWordSineShift = 32 - 10;

}  // namespace fm
