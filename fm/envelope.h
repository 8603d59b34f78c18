// Envelope generator of an operator: the global tick counter's step sizes, key on and off, the
// attack/decay/sustain/release steps and the SSG-type envelope's cycle. The per-sample parts
// are inline: they run for every operator on every FM sample.
#pragma once
#include <cstdint>

#include "fm/fm_registers.h"
#include "fm/operator.h"
#include "fm/tables.h"

namespace fm {

// The envelope counter on one tick: its low 12 bits, and the lowest rate below 48 that steps on
// it. A slow rate steps only when the counter has at least 11 - rate / 4 trailing zero bits,
// which is rate >= 4 x (11 - zeros); rate 0 never steps, and at counter 0 no slow rate does.
struct EnvelopeClock {
  uint32_t counter;
  uint32_t slowFrom;
};
inline EnvelopeClock envelopeClock(uint32_t tick) {
  EnvelopeClock clock{tick & 0xFFF, 48};
  if (clock.counter != 0) {
    const uint32_t zeros = static_cast<uint32_t>(__builtin_ctz(clock.counter));  // GCC and Clang, the two compilers
    clock.slowFrom = zeros == 11 ? 1 : 4 * (11 - zeros);
  }
  return clock;
}

// Step size (0, 1, 2, 4 or 8) of a 6-bit rate on this tick. Most rates do not step on most
// ticks, so that case comes first and costs one comparison.
inline int32_t envelopeStep(const EnvelopeClock& clock, uint32_t rate) {
  if (rate < clock.slowFrom) return 0;
  if (rate >= 48) return kEnvelopeFastSteps[rate - 48][clock.counter & 7];
  uint32_t shift = 11 - (rate >> 2);
  return kEnvelopeSlowPattern[rate & 3][(clock.counter >> shift) & 7];
}

// Effective 6-bit rate for a 5-bit rate and the key-scale value.
inline uint8_t effectiveRate(uint8_t rate5, uint8_t keyScaleValue) {
  if (rate5 == 0) return 0;
  uint32_t rate = 2u * rate5 + keyScaleValue;
  return static_cast<uint8_t>(rate < 63 ? rate : 63);
}

// Recomputes the four effective rates after a change of the rates, key scale or key code.
void envelopeUpdateRates(FmOperator* op);

// Sets the operator's two key sources, the key register's bit and CSM's key-on: the key they
// make together going on starts an attack (phase cleared), going off starts the release, at once.
void envelopeSetKey(FmOperator* op, bool keyRegister, bool csmKey);
// The decay target for a sustain-level field (SL 15 counts as 31, 93 dB).
inline int32_t envelopeSustainTarget(uint8_t sl) { return 32 * (sl == 15 ? 31 : sl); }

constexpr int32_t kMaxLevel = 1023;
constexpr int32_t kSsgThreshold = 0x200;

// The level as heard, before total level and tremolo.
inline int32_t envelopeHeardLevel(const FmOperator& op) {
  return op.inverted ? (kSsgThreshold - op.level) & 0x3FF : op.level;
}
// Capped at kSilentAttenuation, where the output is 0 already, so that with the tremolo on top the
// output stage's table still covers it and the sample loop needs no test for silence. A level
// above the chip's silentAbove is silence whatever it is heard as.
inline void envelopeRefresh(FmOperator* op) {
  const int32_t attenuation =
      op->level > op->silentAbove ? kSilentAttenuation : envelopeHeardLevel(*op) + op->totalLevel;
  op->attenuationBase = attenuation < kSilentAttenuation ? attenuation : kSilentAttenuation;
}

inline void envelopeStartAttack(FmOperator* op) {
  op->state = EnvelopeState::attack;
  if (op->rate[static_cast<int>(EnvelopeState::attack)] >= 62) op->level = 0;
}

// The SSG-type envelope's end-of-cycle check, run every FM sample while the mode is on. Gives
// whether it restarted the phase (a repeating cycle without alternation begins a new attack).
inline bool envelopeSsgCycle(FmOperator* op) {
  if (op->level < kSsgThreshold) return false;
  bool restarted = false;
  uint8_t mode = op->ssgMode;
  if (op->state == EnvelopeState::release) {
    op->level = kMaxLevel;
  } else if (ssgEnvelopeHold(mode)) {
    op->inverted = ssgEnvelopeAttack(mode) != ssgEnvelopeAlternate(mode);
    if (op->state != EnvelopeState::attack) op->level = op->inverted ? kSsgThreshold : kMaxLevel;
  } else {
    if (ssgEnvelopeAlternate(mode)) op->inverted = !op->inverted;
    if (op->state == EnvelopeState::decay || op->state == EnvelopeState::sustain) {
      envelopeStartAttack(op);
      if (!ssgEnvelopeAlternate(mode)) {
        op->phase = 0;
        restarted = true;
      }
    }
  }
  envelopeRefresh(op);
  return restarted;
}

// The transitions a tick tests before its step: the attack ends at level 0, the decay at the
// sustain level. They read only the level and the state, so running them again before the next
// step changes nothing.
inline void envelopeSettle(FmOperator* op) {
  if (op->state == EnvelopeState::attack && op->level == 0) op->state = EnvelopeState::decay;
  if (op->state == EnvelopeState::decay &&
      static_cast<uint32_t>(op->level - op->sustainLevel) <= op->sustainSpan)
    op->state = EnvelopeState::sustain;
}

// A tick's step, once its transitions have run.
inline void envelopeAdvance(FmOperator* op, const EnvelopeClock& clock) {
  uint32_t rate = op->rate[static_cast<int>(op->state)];
  int32_t step = envelopeStep(clock, rate);
  if (step == 0) return;
  if (op->state == EnvelopeState::attack) {
    // Rates 62 and 63 jump to 0 at key-on and make no progress afterwards.
    if (rate < 62) op->level += (~op->level * step) >> 4;
  } else if (ssgEnvelopeOn(op->ssgMode)) {
    if (op->level < kSsgThreshold) op->level += 4 * step;
    if (op->level > kMaxLevel) op->level = kMaxLevel;
  } else {
    op->level += step;
    if (op->level >= op->forcedOffLevel) {
      op->level = kMaxLevel;
      op->state = EnvelopeState::release;
    } else if (op->level > kMaxLevel) {
      op->level = kMaxLevel;
    }
  }
  envelopeRefresh(op);
}

// One envelope tick.
inline void envelopeTick(FmOperator* op, const EnvelopeClock& clock) {
  envelopeSettle(op);
  envelopeAdvance(op, clock);
}

}  // namespace fm
