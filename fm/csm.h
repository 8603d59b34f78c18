// Timer A and CSM: the timer counts samples from its 10-bit value up to 1024 and starts again
// from the value; in CSM mode each overflow keys the chip's CSM channels on for the one sample
// that follows it, after which their key follows the key register again. The engine makes its
// samples in stretches that end where CSM's keys change.
#pragma once
#include <cstdint>

#include "fm/fm_engine.h"

namespace fm {

// The timer's value with the high eight bits (OPN 0x24, OPM 0x10) or the low two (0x25, 0x11).
inline uint16_t timerAWithHighBits(uint16_t value, uint8_t data) {
  return static_cast<uint16_t>((value & 3) | (data << 2));
}
inline uint16_t timerAWithLowBits(uint16_t value, uint8_t data) {
  return static_cast<uint16_t>((value & ~3u) | (data & 3u));
}
// The timer's load bit: it starts from its value when it was stopped, and stops.
void timerARun(TimerA* timer, bool run);
// The timer after `samples` more samples; `overflowed` tells whether it overflowed on the last.
void timerACount(TimerA* timer, int samples);

// Applies CSM's keys to the sample about to be made, on the channels of `channels` (one bit
// each), and gives how many samples, at most `most`, can be made before they change again.
int csmStretch(FmEngine* fm, uint8_t channels, int most);

}  // namespace fm
