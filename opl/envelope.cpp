// Envelope steps: rates below 48 step on the counter's multiples of a power of two, with a
// pattern of 4 to 7 steps in 8; faster rates step every sample by 1 to 8 units.
#include "opl/envelope.h"

#include "fm/envelope_steps.h"

namespace opl {

namespace {

constexpr uint32_t kFirstFastRate = 48;
constexpr uint8_t kInstantAttack = 62;

// The counter bits below a slow rate's steps, which are 0 on the samples it may step on.
uint32_t slowRateMask(uint32_t rate) { return (1u << (11 - (rate >> 2))) - 1; }

uint32_t slowStepSize(uint32_t rate, uint32_t counter) {
  return fm::kEnvelopeSlowPattern[rate & 3][(counter >> (11 - (rate >> 2))) & 7];
}

uint32_t stepSize(uint32_t rate, uint32_t counter) {
  if (rate < kFirstFastRate) {
    if (rate < 4 || (counter & slowRateMask(rate))) return 0;
    return slowStepSize(rate, counter);
  }
  return fm::kEnvelopeFastSteps[rate - kFirstFastRate][counter & 7];
}

void changeStage(Envelope* envelope) {
  if (envelope->stage == kAttack && envelope->level == 0) envelope->stage = kDecay;
  if (envelope->stage == kDecay && envelope->level >= envelope->sustainLevel) envelope->stage = kSustain;
}

void applyStep(Envelope* envelope, uint32_t rate, uint32_t size) {
  const int level = envelope->level;
  if (envelope->stage == kAttack) {
    // The attack's fastest rates have done their work at the key-on and stall from then on.
    if (rate < kInstantAttack) envelope->level = static_cast<uint16_t>(level + ((~level * static_cast<int>(size)) >> 4));
  } else {
    const int next = level + static_cast<int>(size);
    envelope->level = static_cast<uint16_t>(next > kEnvelopeSilent ? kEnvelopeSilent : next);
  }
}

// The first counter value from `from` on (and before `end`) at which a slow rate takes a step of
// some size; `end` when none.
uint32_t nextSlowStep(uint32_t rate, uint32_t from, uint32_t end) {
  const uint32_t mask = slowRateMask(rate);
  for (uint32_t counter = (from + mask) & ~mask; counter - from < end - from; counter += mask + 1) {
    if (slowStepSize(rate, counter) != 0) return counter;
  }
  return end;
}

}  // namespace

void envelopeKeyOn(Envelope* envelope) {
  envelope->stage = kAttack;
  if (envelope->rate[kAttack] >= kInstantAttack) envelope->level = 0;
}

void envelopeClock(Envelope* envelope, uint32_t counter) {
  changeStage(envelope);
  const uint32_t rate = envelope->rate[envelope->stage];
  const uint32_t size = stepSize(rate, counter);
  if (size != 0) applyStep(envelope, rate, size);
}

void envelopeWalk(Envelope* envelope, uint32_t counter, int count, uint16_t* levels) {
  const uint32_t end = counter + static_cast<uint32_t>(count);
  int n = 0;
  while (n < count) {
    // A stage changes only after a step, so one look at the start of each stretch is enough.
    changeStage(envelope);
    const uint32_t rate = envelope->rate[envelope->stage];
    if (rate >= kFirstFastRate) {
      const uint32_t size = stepSize(rate, counter + n);
      applyStep(envelope, rate, size);
      levels[n++] = envelope->level;
      continue;
    }
    const bool still = rate < 4 || (envelope->stage != kAttack && envelope->level == kEnvelopeSilent);
    const uint32_t step = still ? end : nextSlowStep(rate, counter + n, end);
    const int until = static_cast<int>(step - counter);
    for (const uint16_t level = envelope->level; n < until; ++n) levels[n] = level;
    if (n == count) break;
    applyStep(envelope, rate, slowStepSize(rate, step));
    levels[n++] = envelope->level;
  }
}

}  // namespace opl
