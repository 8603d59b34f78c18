// The LFO: a 7-bit counter stepping every few FM samples, giving the tremolo (AM) attenuation
// and the vibrato (PM) position shared by all channels.
#pragma once
#include <cstdint>

namespace fm {

struct Lfo {
  bool enabled;
  uint8_t period;   // FM samples per counter step
  uint8_t counter;  // 0-127; held at 0 while disabled
  uint32_t divider;
};

void lfoReset(Lfo* lfo);
void lfoWrite(Lfo* lfo, uint8_t data);  // register 0x22

// FM samples from now up to and including the one on which the counter steps next, for an
// enabled LFO. The first step comes on the (period + 2)-th sample after enabling, then every
// period; a period shortened by a write steps on the next sample.
inline uint32_t lfoSamplesToStep(const Lfo& lfo) {
  return lfo.divider + 1 >= lfo.period + 2u ? 1 : lfo.period + 2u - lfo.divider;
}

// Advances an enabled LFO by `samples` FM samples that end on a step (samples equal to
// lfoSamplesToStep()) or before one. True when the vibrato position (counter >> 2) changed.
inline bool lfoAdvanceBy(Lfo* lfo, uint32_t samples) {
  if (samples < lfoSamplesToStep(*lfo)) {
    lfo->divider += samples;
    return false;
  }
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

}  // namespace fm
