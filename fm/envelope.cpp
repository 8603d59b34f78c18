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

void envelopeSetKey(FmOperator* op, bool keyRegister, bool csmKey) {
  const bool was = op->keyOn || op->csmKey;
  op->keyOn = keyRegister;
  op->csmKey = csmKey;
  const bool keyed = keyRegister || csmKey;
  if (keyed == was) return;
  if (keyed) {
    op->phase = 0;
    op->inverted = ssgEnvelopeOn(op->ssgMode) && ssgEnvelopeAttack(op->ssgMode);
    envelopeStartAttack(op);
    envelopeRefresh(op);
    return;
  }
  if (op->inverted) {
    // The release starts from the level that was heard.
    op->level = (kSsgThreshold - op->level) & 0x3FF;
    op->inverted = false;
  }
  op->state = EnvelopeState::release;
  envelopeRefresh(op);
}

}  // namespace fm
