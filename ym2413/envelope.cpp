// The envelope through a block of samples (see the header). On every sample the envelope counter
// (the sample's number from power-on, plus 1) decides whether the operator's rate steps and by
// how much; the step follows the state's rule.
#include "ym2413/envelope.h"

#include <algorithm>

#include "ym2413/tables.h"

namespace ym2413 {

namespace {

// The step size (0, 1, 2, 4 or 8) of a 6-bit rate at a counter value. A rate r below 48 steps
// when the counter is a multiple of 2^(11 - r / 4), by its pattern at the counter's next three
// bits; the counter runs on past 12 bits, so that the slowest rates use all eight positions.
int32_t envelopeStep(uint32_t rate, uint32_t counter) {
  if (rate < 4) return 0;
  if (rate >= 60) return 8;
  if (rate >= 48) return kEnvelopeFastSteps[rate - 48][counter & 7];
  const uint32_t shift = 11 - (rate >> 2);
  if (counter & ((1u << shift) - 1)) return 0;
  return kEnvelopeSlowPattern[rate & 3][(counter >> shift) & 7];
}

// At the start of each sample, the attack ends at level 0 and the decay at the sustain level.
void envelopeTransitions(Operator* op) {
  if (op->state == EnvelopeState::attack && op->level == 0) op->state = EnvelopeState::decay;
  if (op->state == EnvelopeState::decay && op->level >= op->sustainLevel) op->state = EnvelopeState::sustain;
}

// One sample's step: the attack approaches 0 exponentially, every other state adds; the damp
// hands over to the attack as soon as its step reaches -48 dB.
void envelopeTick(Operator* op, uint32_t counter) {
  const uint32_t rate = op->rates[int(op->state)];
  const int32_t size = envelopeStep(rate, counter);
  if (size == 0) return;
  if (op->state == EnvelopeState::attack) {
    // An instant attack that did not start at once makes no progress.
    if (rate < kInstantAttack) op->level += (~op->level * size) >> 4;
    return;
  }
  op->level = std::min(op->level + size, kMaxLevel);
  if (op->state == EnvelopeState::damp && op->level >= kDampEnd) envelopeStartAttack(op);
}

// Whether no step can change the level any more in the operator's present state: a rate below
// 4, an instant attack that did not start at once, or a fall that has reached the bottom.
bool envelopeSettled(const Operator& op, uint32_t rate) {
  if (rate < 4) return true;
  if (op.state == EnvelopeState::attack) return rate >= kInstantAttack;
  return op.state != EnvelopeState::damp && op.level == kMaxLevel;
}

// The first sample from `from` on at which the rate steps: every sample from rate 44 up,
// otherwise when the counter is a multiple of 2^(11 - rate / 4).
int nextStep(uint32_t rate, uint32_t firstCounter, int from) {
  if (rate >= 44) return from;
  const uint32_t mask = (1u << (11 - (rate >> 2))) - 1;
  return from + int((0u - (firstCounter + uint32_t(from))) & mask);
}

void fillStretch(const Operator& op, const int32_t* tremolo, int from, int to, uint16_t* attenuation) {
  const int32_t base = op.level + op.attenuation;
  if (op.tremolo) {
    for (int i = from; i < to; ++i) attenuation[i] = uint16_t(8 * std::min(base + tremolo[i], kMaxLevel));
  } else {
    std::fill(attenuation + from, attenuation + to, uint16_t(8 * std::min(base, kMaxLevel)));
  }
}

}  // namespace

int envelopeFill(Operator* op, uint32_t firstCounter, const int32_t* tremolo, int frames, uint16_t* attenuation) {
  int restart = -1;
  int i = 0;
  while (i < frames) {
    // Until the next step, neither level nor state changes: the transitions hold as they are.
    envelopeTransitions(op);
    const uint32_t rate = op->rates[int(op->state)];
    const int step = envelopeSettled(*op, rate) ? frames : std::min(nextStep(rate, firstCounter, i), frames);
    fillStretch(*op, tremolo, i, step, attenuation);
    if (step == frames) break;
    const bool damping = op->state == EnvelopeState::damp;
    envelopeTick(op, firstCounter + uint32_t(step));
    if (damping && op->state == EnvelopeState::attack) restart = step;
    fillStretch(*op, tremolo, step, step + 1, attenuation);
    i = step + 1;
  }
  return restart;
}

}  // namespace ym2413
