// The envelope generator: key on and off, with the damp phase that precedes every attack, and an
// operator's envelope through a block of samples.
#pragma once
#include <cstdint>

#include "ym2413/operator.h"

namespace ym2413 {

constexpr int32_t kMaxLevel = 1023;
constexpr int32_t kDampEnd = 512;   // a key-on first damps a louder envelope down to -48 dB
constexpr uint8_t kDampRate = 48;   // 1 unit a sample
constexpr uint8_t kInstantAttack = 62;

// The attack starts over from the start of the wave; at rate 62 and above it is over at once.
inline void envelopeStartAttack(Operator* op) {
  op->state = EnvelopeState::attack;
  op->phase = 0;
  if (op->rates[int(EnvelopeState::attack)] >= kInstantAttack) op->level = 0;
}

inline void envelopeKeyOn(Operator* op) {
  if (op->level < kDampEnd) {
    op->state = EnvelopeState::damp;
  } else {
    envelopeStartAttack(op);
  }
}

inline void envelopeKeyOff(Operator* op) { op->state = EnvelopeState::release; }

// The operator's envelope through a block of samples whose envelope counter starts at
// `firstCounter`, written out per sample as the attenuation its output takes, in the operator
// tables' index units (8 per envelope unit): the envelope level plus the operator's total level
// or volume and key-scale level, plus the tremolo's level when AM is on, at most 1023. Between
// the samples on which its rate steps, an envelope holds still, so those stretches are filled at
// once. Returns the sample at which an attack starts after the damp phase, where the operator's
// phase starts over, or -1 if none does.
int envelopeFill(Operator* op, uint32_t firstCounter, const int32_t* tremolo, int frames, uint16_t* attenuation);

}  // namespace ym2413
