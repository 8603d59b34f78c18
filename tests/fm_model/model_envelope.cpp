// The model's envelope generator (see the header), one rule at a time as the facts give them.
#include "model_envelope.h"

#include "model_tables.h"

namespace fm_model {

namespace {

constexpr uint16_t kForcedOffLevel = 0x3F0;

bool ssgAttack(const ModelOperator& op) { return (op.ssgMode & 4) != 0; }
bool ssgAlternate(const ModelOperator& op) { return (op.ssgMode & 2) != 0; }
bool ssgHold(const ModelOperator& op) { return (op.ssgMode & 1) != 0; }

// The 5-bit rate of each state; the release's 4 bits sit on the same scale as 2 RR + 1.
uint32_t stateRate5(const ModelOperator& op, EnvelopeState state) {
  switch (state) {
    case EnvelopeState::attack: return op.attackRate;
    case EnvelopeState::decay: return op.decayRate;
    case EnvelopeState::sustain: return op.sustainRate;
    case EnvelopeState::release: break;
  }
  return 2u * op.releaseRate + 1;
}

uint32_t keyScaleValue(const ModelOperator& op, uint32_t keyCode) { return keyCode >> (3 - op.keyScale); }

// An attack begins from the current level; at the rates 62 and 63 the level is 0 at once.
void startAttack(ModelOperator* op, uint32_t keyCode) {
  op->state = EnvelopeState::attack;
  if (effectiveRate(op->attackRate, keyScaleValue(*op, keyCode)) >= 62) op->level = 0;
}

}  // namespace

uint32_t effectiveRate(uint32_t rate5, uint32_t keyScaleValue) {
  if (rate5 == 0) return 0;
  const uint32_t rate = 2 * rate5 + keyScaleValue;
  return rate < 63 ? rate : 63;
}

uint32_t stateRate(const ModelOperator& op, uint32_t keyCode) {
  return effectiveRate(stateRate5(op, op.state), keyScaleValue(op, keyCode));
}

// Below 48 a rate steps by 0 or 1, only when the counter (the tick number's low 12 bits) is a
// non-zero multiple of 2^(11 - rate / 4), by its pattern; from 48 on it steps every tick.
uint32_t envelopeStep(uint32_t rate, uint32_t tick) {
  if (rate == 0) return 0;
  if (rate >= 48) return kFastRateSteps[rate - 48][tick & 7];
  const uint32_t counter = tick & 0xFFF;
  const uint32_t shift = 11 - rate / 4;
  if (counter == 0 || counter % (1u << shift) != 0) return 0;
  return kSlowRatePattern[rate & 3][(counter >> shift) & 7];
}

// Key-on clears the phase, sets the inversion from the SSG-type envelope's ATT bit and starts the
// attack; key-off starts the release from the level that was heard.
void setOperatorKey(ModelOperator* op, bool keyRegister, bool csmKey, uint32_t keyCode) {
  const bool was = operatorKeyed(*op);
  op->keyRegister = keyRegister;
  op->csmKey = csmKey;
  const bool keyed = operatorKeyed(*op);
  if (keyed && !was) {
    op->phase = 0;
    op->inverted = ssgEnvelopeOn(*op) && ssgAttack(*op);
    startAttack(op, keyCode);
  } else if (was && !keyed) {
    if (op->inverted) op->level = (kSsgEnvelopeEnd - op->level) & 0x3FF;
    op->inverted = false;
    op->state = EnvelopeState::release;
  }
}

void envelopeTick(ModelOperator* op, uint32_t keyCode, uint32_t tick, const EnvelopeRules& rules) {
  if (op->state == EnvelopeState::attack && op->level == 0) op->state = EnvelopeState::decay;
  if (op->state == EnvelopeState::decay) {
    const uint32_t target = 32u * (op->sustainLevel == 15 ? 31u : op->sustainLevel);
    const bool reached = rules.sustainAtOrAbove ? op->level >= target : (op->level >> 4) == target >> 4;
    if (reached) op->state = EnvelopeState::sustain;
  }
  const uint32_t rate = stateRate(*op, keyCode);
  const uint32_t step = envelopeStep(rate, tick);
  if (step == 0) return;
  if (op->state == EnvelopeState::attack) {
    // The exponential approach to 0; the rates 62 and 63 make no progress after key-on.
    if (rate < 62) op->level = static_cast<uint16_t>(op->level + ((~int32_t(op->level) * int32_t(step)) >> 4));
    return;
  }
  uint32_t level = op->level;
  if (ssgEnvelopeOn(*op)) {
    // Four times the step, and only up to the end of the SSG-type envelope's cycle.
    if (level < kSsgEnvelopeEnd) level += 4 * step;
  } else {
    level += step;
    if (rules.forcedOff && level >= kForcedOffLevel) {
      level = kSilentLevel;
      op->state = EnvelopeState::release;
    }
  }
  op->level = static_cast<uint16_t>(level < kSilentLevel ? level : kSilentLevel);
}

// At the end of a cycle (the level at 0x200 or beyond): the release goes silent; a held shape
// settles on its last level; a repeating one restarts its attack, alternating the inversion or
// restarting the phase.
void ssgEnvelopeCheck(ModelOperator* op, uint32_t keyCode) {
  if (op->level < kSsgEnvelopeEnd) return;
  if (op->state == EnvelopeState::release) {
    op->level = kSilentLevel;
  } else if (ssgHold(*op)) {
    op->inverted = ssgAttack(*op) != ssgAlternate(*op);
    if (op->state != EnvelopeState::attack) op->level = op->inverted ? kSsgEnvelopeEnd : kSilentLevel;
  } else {
    if (ssgAlternate(*op)) op->inverted = !op->inverted;
    if (op->state == EnvelopeState::decay || op->state == EnvelopeState::sustain) {
      startAttack(op, keyCode);
      if (!ssgAlternate(*op)) op->phase = 0;
    }
  }
}

// The inversion holds only while the key is on: key-off clears it.
uint32_t heardLevel(const ModelOperator& op) {
  return op.inverted ? (kSsgEnvelopeEnd - op.level) & 0x3FF : op.level;
}

}  // namespace fm_model
