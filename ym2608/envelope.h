// Envelope generator of an operator: the global tick counter's step sizes, key on and off, the
// attack/decay/sustain/release steps and the SSG-type envelope's cycle.
#pragma once
#include <cstdint>

#include "ym2608/operator.h"

// Step size (0, 1, 2, 4 or 8) of every 6-bit rate on the envelope tick with counter value
// `counter` (the tick number, of which the low 12 bits count).
void envelopeStepSizes(uint32_t counter, uint8_t steps[64]);

// Effective 6-bit rate for a 5-bit rate and the key-scale value.
inline uint8_t effectiveRate(uint8_t rate5, uint8_t keyScaleValue) {
  if (rate5 == 0) return 0;
  uint32_t rate = 2u * rate5 + keyScaleValue;
  return static_cast<uint8_t>(rate < 63 ? rate : 63);
}

// Recomputes the four effective rates after a change of the rates, key scale or key code.
void envelopeUpdateRates(FmOperator* op);

void envelopeKeyOn(FmOperator* op);
void envelopeKeyOff(FmOperator* op);

// The SSG-type envelope's end-of-cycle check, run every FM sample while the mode is on.
void envelopeSsgCycle(FmOperator* op);

// One envelope tick with the step sizes of envelopeStepSizes.
void envelopeTick(FmOperator* op, const uint8_t steps[64]);

// The level as heard, before total level and tremolo.
inline int32_t envelopeHeardLevel(const FmOperator& op) {
  return op.inverted ? (0x200 - op.level) & 0x3FF : op.level;
}
