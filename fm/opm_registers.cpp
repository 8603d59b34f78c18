// The OPM's register map (see opm_registers.h): its global registers (the LFO, the noise, timer
// A and CSM, key on/off), the channel registers and the operator registers. Timer B, the
// status flags and the CT outputs are not modelled: nothing reads the chip.
#include <cstdint>

#include "fm/csm.h"
#include "fm/envelope.h"
#include "fm/fm_chips.h"
#include "fm/fm_frequency.h"
#include "fm/fm_registers.h"
#include "fm/opm_registers.h"
#include "fm/tables.h"

namespace fm {

namespace {

void writeOperator(FmEngine* fm, FmChannel* ch, FmOperator* op, uint32_t kind, uint8_t data) {
  switch (kind) {
    case 0x40:
      op->detune = detuneField(data);
      op->multiple = multipleField(data);
      opmRefreshIncrement(op, *ch, fm->opmLfo.pm);
      break;
    case 0x60:
      op->totalLevel = totalLevelField(data) << 3;
      envelopeRefresh(op);
      break;
    case 0x80:
      op->keyScale = keyScaleField(data);
      op->attackRate = attackRateField(data);
      envelopeUpdateRates(op);
      break;
    case 0xA0:
      op->amEnabled = amEnableField(data);
      op->decayRate = decayRateField(data);
      envelopeUpdateRates(op);
      break;
    case 0xC0:
      op->coarseDetune = coarseDetuneField(data);
      op->sustainRate = secondDecayRateField(data);
      envelopeUpdateRates(op);
      opmRefreshIncrement(op, *ch, fm->opmLfo.pm);
      break;
    case 0xE0:
      op->sustainLevel = envelopeSustainTarget(sustainLevelField(data));
      op->releaseRate = static_cast<uint8_t>(2 * releaseRateField(data) + 1);
      envelopeUpdateRates(op);
      break;
  }
}

void writeChannel(FmEngine* fm, int index, uint32_t kind, uint8_t data) {
  FmChannel* ch = &fm->channel[index];
  switch (kind) {
    case 0x20:
      ch->rightOn = opmRightEnableField(data);
      ch->leftOn = opmLeftEnableField(data);
      ch->feedback = opmFeedbackField(data);
      ch->algorithm = opmConnectionField(data);
      break;
    case 0x28:
      ch->keyCode = opmKeyCodeField(data);
      opmRefreshChannel(fm, index);
      break;
    case 0x30:
      ch->keyFraction = opmKeyFractionField(data);
      opmRefreshChannel(fm, index);
      break;
    case 0x38:
      ch->pmSensitivity = opmPmSensitivityField(data);
      ch->amShift = kOpmAmShifts[opmAmSensitivityField(data)];
      opmRefreshChannel(fm, index);
      break;
  }
}

void writeKey(FmEngine* fm, uint8_t data) {
  FmChannel* ch = &fm->channel[opmKeyChannelField(data)];
  const uint8_t keys = opmKeyOperatorsField(data);
  for (int i = 0; i < 4; ++i) envelopeSetKey(&ch->op[i], (keys & (1 << i)) != 0, ch->op[i].csmKey);
}

void writeGlobal(FmEngine* fm, uint32_t reg, uint8_t data) {
  switch (reg) {
    case kOpmTestRegister:
      fm->opmLfo.held = lfoHeldField(data);
      break;
    case kOpmKeyOnRegister:
      writeKey(fm, data);
      break;
    case kOpmNoiseRegister:
      fm->noise.enabled = noiseEnableField(data);
      fm->noise.frequency = noiseFrequencyField(data);
      break;
    case kOpmTimerAHighRegister:
      fm->timerA.value = timerAWithHighBits(fm->timerA.value, data);
      break;
    case kOpmTimerALowRegister:
      fm->timerA.value = timerAWithLowBits(fm->timerA.value, data);
      break;
    case kOpmTimerControlRegister:
      fm->csmMode = opmCsmField(data);
      timerARun(&fm->timerA, opmTimerALoadField(data));
      break;
    case kOpmLfoFrequencyRegister:
      fm->opmLfo.frequency = data;
      break;
    case kOpmLfoDepthRegister:
      if (pmDepthSelectField(data))
        fm->opmLfo.pmDepth = lfoDepthField(data);
      else
        fm->opmLfo.amDepth = lfoDepthField(data);
      break;
    case kOpmWaveformRegister:
      fm->opmLfo.waveform = lfoWaveformField(data);
      break;
  }
}

}  // namespace

void opmRefreshChannel(FmEngine* fm, int index) {
  FmChannel* ch = &fm->channel[index];
  for (FmOperator& op : ch->op) {
    opmRefreshIncrement(&op, *ch, fm->opmLfo.pm);  // also the key code, from the channel's
    envelopeUpdateRates(&op);
  }
}

void opmWrite(FmEngine* fm, uint32_t address, uint8_t data) {
  if (address >= kOpmRegisters) return;
  if (address >= kOpmFirstOperatorRegister) {
    const int index = opmRegisterChannel(address);
    writeOperator(fm, &fm->channel[index], &fm->channel[index].op[opmRegisterOperator(address)],
                  opmOperatorRegisterKind(address), data);
  } else if (address >= kOpmFirstChannelRegister) {
    writeChannel(fm, opmRegisterChannel(address), opmChannelRegisterKind(address), data);
  } else {
    writeGlobal(fm, address, data);
  }
}

}  // namespace fm
