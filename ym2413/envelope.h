// The envelope generator: the counter's step sizes for each rate, key on and off with the damp
// phase that precedes every attack, and one sample's step of an operator's envelope. The
// per-sample parts are inline: they run for every operator on every sample.
#pragma once
#include <cstdint>

#include "ym2413/operator.h"
#include "ym2413/tables.h"

namespace ym2413 {

constexpr int32_t kMaxLevel = 1023;
constexpr int32_t kDampEnd = 512;   // a key-on first damps a louder envelope down to -48 dB
constexpr uint8_t kDampRate = 48;   // 1 unit a sample
constexpr uint8_t kInstantAttack = 62;

// The envelope counter on one sample, and the lowest rate below 48 that steps on it: rate r
// steps when the counter has at least 11 - r / 4 trailing zero bits, that is r >= 4 x (11 -
// zeros); rates below 4 never step. The counter runs on past 12 bits, so that the slowest rates
// use all eight positions of their pattern.
struct EnvelopeClock {
  uint32_t counter;
  uint32_t slowFrom;
};
inline EnvelopeClock envelopeClock(uint32_t counter) {
  const uint32_t zeros = counter ? uint32_t(__builtin_ctz(counter)) : 32;  // GCC and Clang, the two compilers
  return {counter, zeros >= 10 ? 4 : 4 * (11 - zeros)};
}

// The step size (0, 1, 2, 4 or 8) of a 6-bit rate on this sample.
inline int32_t envelopeStep(const EnvelopeClock& clock, uint32_t rate) {
  if (rate < clock.slowFrom) return 0;
  if (rate >= 60) return 8;
  if (rate >= 48) return kEnvelopeFastSteps[rate - 48][clock.counter & 7];
  return kEnvelopeSlowPattern[rate & 3][(clock.counter >> (11 - (rate >> 2))) & 7];
}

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

// At the start of each sample, the attack ends at level 0 and the decay at the sustain level.
inline void envelopeTransitions(Operator* op) {
  if (op->state == EnvelopeState::attack && op->level == 0) op->state = EnvelopeState::decay;
  if (op->state == EnvelopeState::decay && op->level >= op->sustainLevel) op->state = EnvelopeState::sustain;
}

// One sample of the envelope: its transitions, then the step; the damp hands over to the attack
// as soon as its step reaches -48 dB.
inline void envelopeTick(Operator* op, const EnvelopeClock& clock) {
  envelopeTransitions(op);
  const uint32_t rate = op->rates[int(op->state)];
  const int32_t size = envelopeStep(clock, rate);
  if (size == 0) return;
  if (op->state == EnvelopeState::attack) {
    // An instant attack that did not start at once makes no progress.
    if (rate < kInstantAttack) op->level += (~op->level * size) >> 4;
    return;
  }
  op->level += size;
  if (op->level > kMaxLevel) op->level = kMaxLevel;
  if (op->state == EnvelopeState::damp && op->level >= kDampEnd) envelopeStartAttack(op);
}

// The operator's envelope through a block of samples whose envelope counter starts at
// `firstCounter`, written out per sample as the attenuation its output takes: 4 x the envelope
// level plus the operator's total level or volume and key-scale level, plus the tremolo's level
// when AM is on, at most 4 x 1023. Between the samples on which its rate steps, an envelope
// holds still, so those stretches are filled at once. Returns the sample at which an attack
// starts after the damp phase, where the operator's phase starts over, or -1 if none does.
int envelopeFill(Operator* op, uint32_t firstCounter, const int32_t* tremolo, int frames, uint16_t* attenuation);

}  // namespace ym2413
