// Phase generator arithmetic (see the header), all in the chip's integer widths.
#include "fm/phase.h"

#include "fm/fm_registers.h"
#include "fm/tables.h"

namespace fm {

uint8_t keyCode(uint16_t fnumber, uint8_t block) {
  return static_cast<uint8_t>((block << 2) | kKeyCodeNote[(fnumber >> 7) & 15]);
}

namespace {

int32_t detuneDisplacement(uint8_t dt, uint8_t kc) {
  const int32_t displacement = kDetuneTable[kc][detuneSizeField(dt)];
  return detuneDownField(dt) ? -displacement : displacement;
}

uint32_t multiplied(uint32_t base, uint8_t mul) {
  const uint32_t factor = mul ? 2u * mul : 1u;
  return ((base * factor) >> 1) & kPhaseMask;
}

}  // namespace

uint32_t phaseIncrement(uint16_t fnumber, uint8_t block, int32_t pmOffset, uint8_t dt,
                        uint8_t kc, uint8_t mul) {
  uint32_t f12 = static_cast<uint32_t>(fnumber * 2 + pmOffset) & 0xFFF;
  uint32_t base = (f12 << block) >> 2;
  base = static_cast<uint32_t>(static_cast<int32_t>(base) + detuneDisplacement(dt, kc)) & 0x1FFFF;
  return multiplied(base, mul);
}

int32_t vibratoOffset(uint16_t fnumber, uint8_t pms, uint8_t lfoCounter) {
  if (pms == 0) return 0;
  uint8_t step = lfoCounter >> 2;  // 32 steps per LFO cycle
  uint8_t position = (step & 8) ? 7 - (step & 7) : (step & 7);
  const PmShiftPair& shifts = kPmShifts[(pms < 5 ? pms : 5) - 1][position];
  uint32_t f7 = fnumber >> 4;
  uint32_t sum = (f7 >> shifts.first) + (f7 >> shifts.second);  // shifting 7 bits out leaves 0
  int32_t offset = static_cast<int32_t>((sum << (pms > 5 ? pms - 5 : 0)) >> 2);
  return (step & 16) ? -offset : offset;
}

uint8_t opmKeyCode(uint8_t keyCodeRegister) {
  return static_cast<uint8_t>(4 * ((keyCodeRegister >> 4) & 7) + ((keyCodeRegister & 15) >> 2));
}

// PMS 1-5 take the PM value over 32 ... 2, 6 and 7 twice and four times it.
int32_t opmVibratoOffset(int32_t pm, uint8_t pms) {
  if (pms == 0) return 0;
  return pms <= 5 ? pm >> (6 - pms) : pm * (1 << (pms - 5));
}

uint32_t opmPhaseIncrement(uint8_t keyCodeRegister, uint8_t keyFraction, uint8_t coarseDetune,
                           int32_t pmOffset, uint8_t dt, uint8_t mul) {
  // The lowest and highest steps, where the octave runs out below 0 or above 7.
  constexpr uint32_t kLowestStep = 324, kHighestStep = 82976;
  const int32_t note = keyCodeRegister & 15;
  int32_t octave = (keyCodeRegister >> 4) & 7;
  int32_t position = 64 * (note - (note >> 2)) + keyFraction + kOpmCoarseDetuneSteps[coarseDetune & 3] + pmOffset;
  if (position < 0) {
    position += kOpmOctaveSteps;
    --octave;
  }
  while (position >= kOpmOctaveSteps) {
    position -= kOpmOctaveSteps;
    ++octave;
  }
  uint32_t step;
  if (octave < 0)
    step = kLowestStep;
  else if (octave > 7)
    step = kHighestStep;
  else
    step = (32u * kOpmFrequency[position]) >> (7 - octave);
  // The smallest step is larger than the largest displacement: no wrap-around.
  step = static_cast<uint32_t>(static_cast<int32_t>(step) + detuneDisplacement(dt, opmKeyCode(keyCodeRegister)));
  return multiplied(step, mul);
}

}  // namespace fm
