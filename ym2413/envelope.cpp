// The envelope through a block of samples (see the header). On every sample the envelope counter
// (the sample's number from power-on, plus 1) decides whether the operator's rate steps and by
// how much: a rate r below 44 steps when the counter is a multiple of 2^(11 - r / 4), by its
// pattern at the counter's next three bits (the counter runs on past 12 bits, so that the
// slowest rates use all eight positions); from 44 up every sample steps, by the counter's low
// three bits. The attack approaches 0 exponentially, every other state adds its steps.
#include "ym2413/envelope.h"

#include <algorithm>

#include "fm/envelope_steps.h"

namespace ym2413 {

namespace {

constexpr uint32_t kEverySample = 44;

// At the start of each sample, the attack ends at level 0 and the decay at the sustain level.
void envelopeTransitions(Operator* op) {
  if (op->state == EnvelopeState::attack && op->level == 0) op->state = EnvelopeState::decay;
  if (op->state == EnvelopeState::decay && op->level >= op->sustainLevel) op->state = EnvelopeState::sustain;
}

int32_t stepped(EnvelopeState state, int32_t level, int32_t size) {
  if (state == EnvelopeState::attack) return level + ((~level * size) >> 4);
  return std::min(level + size, kMaxLevel);
}

int32_t heard(const Operator& op, int32_t level, int32_t tremolo) {
  return 8 * std::min(level + op.attenuation + tremolo, kMaxLevel);
}

// Whether no step can change the level any more in the operator's present state: a rate below
// 4, an instant attack that did not start at once, or a fall that has reached the bottom.
bool envelopeSettled(const Operator& op, uint32_t rate) {
  if (rate < 4) return true;
  if (op.state == EnvelopeState::attack) return rate >= kInstantAttack;
  return op.state != EnvelopeState::damp && op.level == kMaxLevel;
}

// The level at which the state ends: the attack at 0, the decay at the sustain level, the damp
// at -48 dB, any other fall at the bottom; and whether a level has reached it.
int32_t stateEnd(const Operator& op) {
  switch (op.state) {
    case EnvelopeState::attack: return 0;
    case EnvelopeState::decay: return op.sustainLevel;
    case EnvelopeState::damp: return kDampEnd;
    default: return kMaxLevel;
  }
}
bool reached(EnvelopeState state, int32_t level, int32_t end) {
  return state == EnvelopeState::attack ? level == end : level >= end;
}

void fillStretch(const Operator& op, const int32_t* tremolo, int from, int to, uint16_t* attenuation) {
  if (op.tremolo) {
    for (int i = from; i < to; ++i) attenuation[i] = uint16_t(heard(op, op.level, tremolo[i]));
  } else {
    std::fill(attenuation + from, attenuation + to, uint16_t(heard(op, op.level, 0)));
  }
}

// A rate below 44 from sample `from` on: each stretch up to the next step holds still, then the
// step, until the state ends (the attack at 0, a fall at its end) or the block does. Returns the
// sample after the last step (or `frames`).
int slowSteps(Operator* op, uint32_t rate, uint32_t firstCounter, const int32_t* tremolo, int from, int frames,
              uint16_t* attenuation) {
  const uint32_t shift = 11 - (rate >> 2), mask = (1u << shift) - 1;
  const uint8_t* pattern = fm::kEnvelopeSlowPattern[rate & 3];
  const EnvelopeState state = op->state;
  const int32_t end = stateEnd(*op);
  int i = from;
  for (;;) {
    const int step = i + int((0u - (firstCounter + uint32_t(i))) & mask);
    fillStretch(*op, tremolo, i, std::min(step, frames), attenuation);
    if (step >= frames) return frames;
    const int32_t size = pattern[((firstCounter + uint32_t(step)) >> shift) & 7];
    op->level = stepped(state, op->level, size);
    fillStretch(*op, tremolo, step, step + 1, attenuation);
    i = step + 1;
    if (reached(state, op->level, end)) return i;
  }
}

// A rate from 44 up from sample `from` on: a step every sample until the state ends (the attack
// at 0, a fall at its end) or the block does. A damp that ends starts the attack in the same
// sample, which `restart` records. Returns the sample after the last one stepped.
int everySample(Operator* op, uint32_t rate, uint32_t firstCounter, const int32_t* tremolo, int from, int frames,
                uint16_t* attenuation, int* restart) {
  const uint8_t* sizes = rate >= 48 ? fm::kEnvelopeFastSteps[rate - 48] : fm::kEnvelopeSlowPattern[rate & 3];
  const int32_t tremoloMask = op->tremolo ? -1 : 0;
  const EnvelopeState state = op->state;
  const int32_t end = stateEnd(*op);
  int32_t level = op->level;
  int i = from;
  bool ended = false;
  while (i < frames && !ended) {
    level = stepped(state, level, sizes[(firstCounter + uint32_t(i)) & 7]);
    ended = reached(state, level, end);
    if (ended && state == EnvelopeState::damp) {
      op->level = level;
      envelopeStartAttack(op);
      level = op->level;
      *restart = i;
    }
    attenuation[i] = uint16_t(heard(*op, level, tremolo[i] & tremoloMask));
    ++i;
  }
  op->level = level;
  return i;
}

}  // namespace

int envelopeFill(Operator* op, uint32_t firstCounter, const int32_t* tremolo, int frames, uint16_t* attenuation) {
  int restart = -1;
  int i = 0;
  while (i < frames) {
    // Until the next step, neither level nor state changes: the transitions hold as they are.
    envelopeTransitions(op);
    const uint32_t rate = op->rates[int(op->state)];
    if (envelopeSettled(*op, rate)) {
      fillStretch(*op, tremolo, i, frames, attenuation);
      break;
    }
    i = rate >= kEverySample ? everySample(op, rate, firstCounter, tremolo, i, frames, attenuation, &restart)
                             : slowSteps(op, rate, firstCounter, tremolo, i, frames, attenuation);
  }
  return restart;
}

}  // namespace ym2413
