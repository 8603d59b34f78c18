// The model's phase generators: the OPN's key code and increment from F-number and block, with
// its vibrato; the OPM's from key code, key fraction and the two detunes, with its vibrato.
#pragma once
#include <cstdint>

namespace fm_model {

// The OPN's 5-bit key code: 4 x block + N, N from the F-number's top four bits.
uint32_t opnKeyCode(uint32_t fnumber, uint32_t block);
// The vibrato's signed offset to the doubled F-number at LFO counter `lfoCounter` and PMS.
int32_t opnVibratoOffset(uint32_t fnumber, uint32_t pmSensitivity, uint32_t lfoCounter);
// The 20-bit phase increment of an OPN operator.
uint32_t opnIncrement(uint32_t fnumber, uint32_t block, int32_t vibratoOffset, uint32_t detune,
                      uint32_t keyCode, uint32_t multiple);

// The OPM's 5-bit key code from its key code register: 4 x octave + note code / 4.
uint32_t opmKeyCode(uint32_t keyCodeRegister);
// The OPM's vibrato in key-fraction steps for this sample's PM value and the channel's PMS.
int32_t opmVibrato(int32_t pmValue, uint32_t pmSensitivity);
// The 20-bit phase increment of an OPM operator.
uint32_t opmIncrement(uint32_t keyCodeRegister, uint32_t keyFraction, uint32_t coarseDetune, int32_t vibrato,
                      uint32_t detune, uint32_t multiple);

}  // namespace fm_model
