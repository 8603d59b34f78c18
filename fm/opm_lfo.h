// The OPM's LFO and noise generator, both stepped once per sample before the operators: the
// noise register shifts twice and re-latches its bit every 32 - NFRQ shifts; the LFO's 30-bit
// phase counter gives one of 256 positions, read through one of four waveforms (the last a
// snapshot of the noise register) as this sample's AM and PM values. The block start that steps
// both through a block is opmStartBlock (fm_block.h).
#pragma once
#include <cstdint>

namespace fm {

struct OpmNoise {
  uint32_t shiftRegister;  // 1 after reset; the bits above 24 are never read
  uint8_t counter;         // shifts since the bit was last latched
  uint8_t frequency;       // NFRQ (0x0F bits 4-0)
  bool enabled;            // NE (0x0F bit 7): the last channel's op4 plays the noise
  bool bit;                // the latched noise bit: 1 is the negative half
};

struct OpmLfo {
  uint32_t phase;          // 30 bits; the position is bits 29-22
  uint8_t frequency;       // LFRQ (0x18)
  uint8_t amDepth;         // AMD and PMD (0x19)
  uint8_t pmDepth;
  uint8_t waveform;        // W (0x1B bits 1-0): saw, square, triangle, noise
  bool held;               // 0x01 bit 1: the phase stays at 0
  int32_t am;              // this sample's AM value (0-253) and PM value (-127..126)
  int32_t pm;
  uint8_t noiseWave[256];  // the noise waveform: the register's snapshot by position
};

// One sample of the noise generator: two shifts of a 17-stage XNOR feedback register (taps at
// bits 16 and 13), each followed by the latch's count. Both new bits come from bits the shifts
// leave in place, so they are taken at once: after the two shifts the register of the first is
// the word shifted back by one, its bit 17 the word's bit 18.
inline void opmNoiseStep(OpmNoise* noise) {
  const uint32_t r = noise->shiftRegister;
  const uint32_t shifted = (r << 2) | (~((r >> 15) ^ (r >> 12)) & 3);
  noise->shiftRegister = shifted;
  const uint32_t latchAt = noise->frequency ^ 31u;
  for (int shift = 1; shift >= 0; --shift) {
    const bool latch = noise->counter >= latchAt;
    noise->counter = latch ? 0 : static_cast<uint8_t>(noise->counter + 1);
    noise->bit = latch ? ((shifted >> (17 + shift)) & 1) != 0 : noise->bit;
  }
}

}  // namespace fm
