// The model's phase generators (see the header), in the chips' integer widths.
#include "model_phase.h"

#include "model_tables.h"

namespace fm_model {

namespace {

int32_t detuneDisplacement(uint32_t detune, uint32_t keyCode) {
  const int32_t size = kDetune[keyCode][detune & 3];
  return (detune & 4) ? -size : size;
}

// MUL 0 stands for one half.
uint32_t multiplied(uint32_t step, uint32_t multiple) {
  const uint32_t factor = multiple ? 2 * multiple : 1;
  return ((step * factor) >> 1) & 0xFFFFF;
}

}  // namespace

// N = 2 F11 + N3, N3 = F11 (F10 + F9 + F8) + (not F11) F10 F9 F8, from F-number bits 10-7.
uint32_t opnKeyCode(uint32_t fnumber, uint32_t block) {
  const bool f11 = fnumber & 0x400, f10 = fnumber & 0x200, f9 = fnumber & 0x100, f8 = fnumber & 0x80;
  const bool n3 = (f11 && (f10 || f9 || f8)) || (!f11 && f10 && f9 && f8);
  return 4 * block + 2 * f11 + n3;
}

// The counter's top five bits: bit 4 the sign, bits 3-0 the position, which runs 0 ... 7, 7 ... 0
// through each half cycle. PMS 6 and 7 take PMS 5's shifts and double or quadruple them.
int32_t opnVibratoOffset(uint32_t fnumber, uint32_t pmSensitivity, uint32_t lfoCounter) {
  if (pmSensitivity == 0) return 0;
  const uint32_t step = lfoCounter >> 2;
  const uint32_t position = (step & 8) ? 7 - (step & 7) : step & 7;
  const VibratoShifts shifts = kVibratoShifts[(pmSensitivity < 5 ? pmSensitivity : 5) - 1][position];
  const uint32_t top = fnumber >> 4;
  const uint32_t sum = (top >> shifts.first) + (top >> shifts.second);
  const uint32_t offset = (sum << (pmSensitivity > 5 ? pmSensitivity - 5 : 0)) >> 2;
  return (step & 16) ? -int32_t(offset) : int32_t(offset);
}

// The doubled F-number moved by the vibrato in 12 bits, shifted by the block into a 17-bit
// word, detuned (wrapping in 17 bits), then multiplied.
uint32_t opnIncrement(uint32_t fnumber, uint32_t block, int32_t vibratoOffset, uint32_t detune,
                      uint32_t keyCode, uint32_t multiple) {
  const uint32_t doubled = uint32_t(int32_t(2 * fnumber) + vibratoOffset) & 0xFFF;
  const uint32_t word = (doubled << block) >> 2;
  const uint32_t detuned = uint32_t(int32_t(word) + detuneDisplacement(detune, keyCode)) & 0x1FFFF;
  return multiplied(detuned, multiple);
}

uint32_t opmKeyCode(uint32_t keyCodeRegister) {
  return 4 * ((keyCodeRegister >> 4) & 7) + ((keyCodeRegister & 15) >> 2);
}

int32_t opmVibrato(int32_t pmValue, uint32_t pmSensitivity) {
  if (pmSensitivity == 0) return 0;
  if (pmSensitivity <= 5) return pmValue >> (6 - pmSensitivity);
  return pmValue * (pmSensitivity == 6 ? 2 : 4);
}

// The position within the octave in 1/64 semitones (the note codes 3, 7, 11 play as the next
// code, 15 as the next octave's first), moved by DT2 and the vibrato and folded into the octave
// range; then the ROM's step shifted for the octave, detuned by DT1 and multiplied.
uint32_t opmIncrement(uint32_t keyCodeRegister, uint32_t keyFraction, uint32_t coarseDetune, int32_t vibrato,
                      uint32_t detune, uint32_t multiple) {
  constexpr int32_t kOctaveSteps = 768;
  constexpr uint32_t kLowestStep = 324, kHighestStep = 82976;
  const int32_t note = keyCodeRegister & 15;
  int32_t octave = (keyCodeRegister >> 4) & 7;
  int32_t position = 64 * (note - (note >> 2)) + int32_t(keyFraction) + kCoarseDetuneSteps[coarseDetune] + vibrato;
  if (position < 0) {
    position += kOctaveSteps;
    --octave;
  }
  while (position >= kOctaveSteps) {
    position -= kOctaveSteps;
    ++octave;
  }
  uint32_t step;
  if (octave < 0)
    step = kLowestStep;
  else if (octave > 7)
    step = kHighestStep;
  else
    step = (32u * kOpmFrequency[position]) >> (7 - octave);
  step = uint32_t(int32_t(step) + detuneDisplacement(detune, opmKeyCode(keyCodeRegister)));
  return multiplied(step, multiple);
}

}  // namespace fm_model
