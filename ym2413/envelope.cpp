// The envelope through a block of samples (see the header).
#include "ym2413/envelope.h"

#include <algorithm>

namespace ym2413 {

namespace {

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
    for (int i = from; i < to; ++i) attenuation[i] = uint16_t(4 * std::min(base + tremolo[i], kMaxLevel));
  } else {
    std::fill(attenuation + from, attenuation + to, uint16_t(4 * std::min(base, kMaxLevel)));
  }
}

}  // namespace

int envelopeFill(Operator* op, uint32_t firstCounter, const int32_t* tremolo, int frames, uint16_t* attenuation) {
  int restart = -1;
  int i = 0;
  while (i < frames) {
    envelopeTransitions(op);
    const uint32_t rate = op->rates[int(op->state)];
    const int step = envelopeSettled(*op, rate) ? frames : std::min(nextStep(rate, firstCounter, i), frames);
    fillStretch(*op, tremolo, i, step, attenuation);
    if (step == frames) break;
    const bool damping = op->state == EnvelopeState::damp;
    envelopeTick(op, envelopeClock(firstCounter + uint32_t(step)));
    if (damping && op->state == EnvelopeState::attack) restart = step;
    fillStretch(*op, tremolo, step, step + 1, attenuation);
    i = step + 1;
  }
  return restart;
}

}  // namespace ym2413
