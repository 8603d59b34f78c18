// Phase generator arithmetic (see the header), all in the chip's integer widths.
#include "fm/phase.h"

#include "fm/fm_registers.h"
#include "fm/tables.h"

namespace fm {

uint8_t keyCode(uint16_t fnumber, uint8_t block) {
  return static_cast<uint8_t>((block << 2) | kKeyCodeNote[(fnumber >> 7) & 15]);
}

uint32_t phaseIncrement(uint16_t fnumber, uint8_t block, int32_t pmOffset, uint8_t dt,
                        uint8_t kc, uint8_t mul) {
  uint32_t f12 = static_cast<uint32_t>(fnumber * 2 + pmOffset) & 0xFFF;
  uint32_t base = (f12 << block) >> 2;
  int32_t displacement = kDetuneTable[kc][detuneSizeField(dt)];
  if (detuneDownField(dt)) displacement = -displacement;
  base = static_cast<uint32_t>(static_cast<int32_t>(base) + displacement) & 0x1FFFF;
  uint32_t factor = mul ? 2u * mul : 1u;
  return ((base * factor) >> 1) & kPhaseMask;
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

}  // namespace fm
