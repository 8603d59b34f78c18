// The operator registers' fields (see the header).
#include "fm/operator_registers.h"

#include "fm/envelope.h"
#include "fm/fm_registers.h"
#include "fm/opm_registers.h"

namespace fm {

// Decodes one register byte into an operator's fields, then refreshes what the operator derives
// from them: the effective rates after a rate or key scale change, the attenuation after a total
// level or SSG mode change. Frequency is left to the caller, told by a true result.
bool writeOperatorField(FmOperator* op, OperatorField field, uint8_t data) {
  switch (field) {
    case OperatorField::detuneMultiple:
      op->detune = detuneField(data);
      op->multiple = multipleField(data);
      return true;
    case OperatorField::totalLevel:
      op->totalLevel = totalLevelField(data) << 3;
      envelopeRefresh(op);
      break;
    case OperatorField::keyScaleAttack:
      op->keyScale = keyScaleField(data);
      op->attackRate = attackRateField(data);
      envelopeUpdateRates(op);
      break;
    case OperatorField::amDecay:
      op->amEnabled = amEnableField(data);
      op->decayRate = decayRateField(data);
      envelopeUpdateRates(op);
      break;
    case OperatorField::sustainRate:
      op->sustainRate = sustainRateField(data);
      envelopeUpdateRates(op);
      break;
    case OperatorField::coarseDetuneSecondDecay:
      op->coarseDetune = coarseDetuneField(data);
      op->sustainRate = secondDecayRateField(data);
      envelopeUpdateRates(op);
      return true;
    case OperatorField::sustainRelease:
      op->sustainLevel = envelopeSustainTarget(sustainLevelField(data));
      // Doubling and adding 1 keeps the rate odd: RR 0 gives 1, RR 15 gives 31.
      op->releaseRate = static_cast<uint8_t>(2 * releaseRateField(data) + 1);
      envelopeUpdateRates(op);
      break;
    case OperatorField::ssgEnvelope:
      op->ssgMode = ssgEnvelopeField(data);
      // Cleared before the refresh, so that the attenuation is worked out from the plain level and
      // not from 0x200 - level.
      if (!ssgEnvelopeOn(op->ssgMode)) op->inverted = false;
      envelopeRefresh(op);
      break;
  }
  return false;
}

}  // namespace fm
