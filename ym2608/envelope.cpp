// Envelope generator (see the header).
#include "ym2608/envelope.h"

#include "ym2608/registers.h"
#include "ym2608/tables.h"

namespace {

constexpr int32_t kMaxLevel = 1023;
// An SSG-type cycle ends at this level, and an inverted level is mirrored by subtracting it from
// this.
constexpr int32_t kSsgThreshold = 0x200;
// Outside the attack a level this low is cut to silence, and the operator goes to release.
constexpr int32_t kForcedOffLevel = 0x3F0;

void startAttack(FmOperator* op) {
  // The level is kept, so a slower attack climbs from wherever the envelope stood.
  op->state = EnvelopeState::attack;
  if (op->rate[static_cast<int>(EnvelopeState::attack)] >= 62) op->level = 0;
}

}  // namespace

void envelopeStepSizes(uint32_t counter, uint8_t steps[64]) {
  counter &= 0xFFF;
  steps[0] = 0;
  for (int rate = 1; rate < 48; ++rate) {
    int shift = 11 - (rate >> 2);
    // A slow rate steps once every 2^shift ticks: rate 20 has shift 6, so it is due at 64, 128 and
    // so on, but not at counter 0.
    bool due = counter != 0 && (counter & ((1u << shift) - 1)) == 0;
    steps[rate] = due ? kEnvelopeSlowPattern[rate & 3][(counter >> shift) & 7] : 0;
  }
  for (int rate = 48; rate < 64; ++rate) steps[rate] = kEnvelopeFastSteps[rate - 48][counter & 7];
}

void envelopeUpdateRates(FmOperator* op) {
  // Key code 20 with key scale 1 gives 20 >> 2 = 5, so a 5-bit rate of 10 becomes 2 * 10 + 5 = 25.
  uint8_t keyScaleValue = op->keyCode >> (3 - op->keyScale);
  op->rate[static_cast<int>(EnvelopeState::attack)] = effectiveRate(op->attackRate, keyScaleValue);
  op->rate[static_cast<int>(EnvelopeState::decay)] = effectiveRate(op->decayRate, keyScaleValue);
  op->rate[static_cast<int>(EnvelopeState::sustain)] = effectiveRate(op->sustainRate, keyScaleValue);
  op->rate[static_cast<int>(EnvelopeState::release)] = effectiveRate(op->releaseRate, keyScaleValue);
}

void envelopeKeyOn(FmOperator* op) {
  // A repeated key-on must not restart the phase or the attack.
  if (op->keyOn) return;
  op->keyOn = true;
  op->phase = 0;
  op->inverted = ssgEnvelopeOn(op->ssgMode) && ssgEnvelopeAttack(op->ssgMode);
  startAttack(op);
}

void envelopeKeyOff(FmOperator* op) {
  if (!op->keyOn) return;
  op->keyOn = false;
  if (op->inverted) {
    // The release starts from the level that was heard.
    op->level = (kSsgThreshold - op->level) & 0x3FF;
    op->inverted = false;
  }
  op->state = EnvelopeState::release;
}

void envelopeSsgCycle(FmOperator* op) {
  if (op->level < kSsgThreshold) return;
  if (op->state == EnvelopeState::release) {
    op->level = kMaxLevel;
    return;
  }
  uint8_t mode = op->ssgMode;
  if (ssgEnvelopeHold(mode)) {
    op->inverted = ssgEnvelopeAttack(mode) != ssgEnvelopeAlternate(mode);
    // Inverted, 0x200 is heard as attenuation 0, so the held end is either full volume or silence.
    if (op->state != EnvelopeState::attack) op->level = op->inverted ? kSsgThreshold : kMaxLevel;
    return;
  }
  if (ssgEnvelopeAlternate(mode)) op->inverted = !op->inverted;
  if (op->state == EnvelopeState::decay || op->state == EnvelopeState::sustain) {
    startAttack(op);
    if (!ssgEnvelopeAlternate(mode)) op->phase = 0;
  }
}

void envelopeTick(FmOperator* op, const uint8_t steps[64]) {
  // Both transitions come before the step, so one tick can pass from attack to sustain. Level 0
  // must leave the attack here, as the formula below would take it to -1.
  if (op->state == EnvelopeState::attack && op->level == 0) op->state = EnvelopeState::decay;
  if (op->state == EnvelopeState::decay && (op->level >> 4) == op->sustainLevel)
    op->state = EnvelopeState::sustain;
  int state = static_cast<int>(op->state);
  uint8_t rate = op->rate[state];
  int32_t step = steps[rate];
  bool ssg = ssgEnvelopeOn(op->ssgMode);
  if (op->state == EnvelopeState::attack) {
    // Rates 62 and 63 jump to 0 at key-on and make no progress afterwards.
    if (rate < 62) op->level += (~op->level * step) >> 4;
    return;
  }
  if (ssg) {
    // SSG-type envelopes fall four times as fast and stop at the threshold, where envelopeSsgCycle
    // takes over.
    if (op->level < kSsgThreshold) op->level += 4 * step;
    if (op->level > kMaxLevel) op->level = kMaxLevel;
    return;
  }
  op->level += step;
  if (op->level >= kForcedOffLevel) {
    op->level = kMaxLevel;
    // keyOn stays set, so a new note needs a key-off first.
    op->state = EnvelopeState::release;
  }
}
