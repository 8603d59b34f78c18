// The LFO: a 7-bit counter stepping every few FM samples, giving the tremolo (AM) attenuation
// and the vibrato (PM) position shared by all channels.
#pragma once
#include <cstdint>

namespace ym2608 {

struct Lfo {
  bool enabled;
  uint8_t period;   // FM samples per counter step
  uint8_t counter;  // 0-127; held at 0 while disabled
  uint32_t divider;
};

void lfoReset(Lfo* lfo);
void lfoWrite(Lfo* lfo, uint8_t data);  // register 0x22

// Advances one FM sample. True when the vibrato position (counter >> 2) changed.
inline bool lfoAdvance(Lfo* lfo) {
  if (!lfo->enabled) return false;
  // The first step comes on the (period + 2)-th sample after enabling, then every period.
  if (++lfo->divider < lfo->period + 2u) return false;
  lfo->divider = 2;
  lfo->counter = (lfo->counter + 1) & 127;
  return (lfo->counter & 3) == 0;
}

// The deepest raw tremolo attenuation.
constexpr uint32_t kLfoTremoloPeak = 126;

// Raw tremolo attenuation 0-126 at an LFO counter value: a triangle starting at its maximum, so
// that operators with tremolo on are attenuated by their full depth while the LFO is off.
inline uint32_t lfoTremolo(uint32_t counter) {
  uint32_t position = counter < 64 ? 63u - counter : counter - 64u;
  return position * 2;
}

}  // namespace ym2608
