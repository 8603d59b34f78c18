// Envelope generator: the tick counter, rates and key events (see the header).
#include "fm/envelope.h"

namespace fm {

void envelopeUpdateRates(FmOperator* op) {
  uint8_t keyScaleValue = op->keyCode >> (3 - op->keyScale);
  op->rate[static_cast<int>(EnvelopeState::attack)] = effectiveRate(op->attackRate, keyScaleValue);
  op->rate[static_cast<int>(EnvelopeState::decay)] = effectiveRate(op->decayRate, keyScaleValue);
  op->rate[static_cast<int>(EnvelopeState::sustain)] = effectiveRate(op->sustainRate, keyScaleValue);
  op->rate[static_cast<int>(EnvelopeState::release)] = effectiveRate(op->releaseRate, keyScaleValue);
}

void envelopeKeyOn(FmOperator* op) {
  if (op->keyOn) return;
  op->keyOn = true;
  op->phase = 0;
  op->inverted = ssgEnvelopeOn(op->ssgMode) && ssgEnvelopeAttack(op->ssgMode);
  envelopeStartAttack(op);
  envelopeRefresh(op);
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
  envelopeRefresh(op);
}

}  // namespace fm
