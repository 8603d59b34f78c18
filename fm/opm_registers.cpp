// The OPM's register map (see opm_registers.h): its global registers (the LFO, the noise, timer
// A and CSM, key on/off), the channel registers and the operator registers. Timer B, the
// status flags and the CT outputs are not modelled: nothing reads the chip.
#include <cstdint>

#include "fm/csm.h"
#include "fm/envelope.h"
#include "fm/fm_chips.h"
#include "fm/fm_frequency.h"
#include "fm/operator_registers.h"
#include "fm/opm_registers.h"
#include "fm/tables.h"

namespace fm {

namespace {

// The fields of the operator registers 0x40, 0x60, ... 0xE0.
constexpr OperatorField kOperatorFields[6] = {
    OperatorField::detuneMultiple,          OperatorField::totalLevel,     OperatorField::keyScaleAttack,
    OperatorField::amDecay,                 OperatorField::coarseDetuneSecondDecay, OperatorField::sustainRelease,
};

// The kind's distance from 0x40, in steps of 0x20, is the index of its field: 0xA0 gives 3,
// amDecay. The phase increment is worked out again only when writeOperatorField returns true, with
// the PM value the LFO last left.
void writeOperator(FmEngine* fm, FmChannel* ch, FmOperator* op, uint32_t kind, uint8_t data) {
  if (writeOperatorField(op, kOperatorFields[(kind - kOpmFirstOperatorRegister) >> 5], data))
    opmRefreshIncrement(op, *ch, fm->opmLfo.pm);
}

// A write that bears on pitch refreshes the channel's four operators at once, because each keeps
// its own increment; 0x20 only stores its fields.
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
      // The channel holds the shift looked up from AMS, not the register's two bits.
      ch->amShift = kOpmAmShifts[opmAmSensitivityField(data)];
      opmRefreshChannel(fm, index);
      break;
  }
}

// One write sets all four keys, so a clear bit releases its operator: 0x4A picks channel 2, keys
// op1 and op4 and releases op2 and op3. The CSM key is passed back as it was.
void writeKey(FmEngine* fm, uint8_t data) {
  FmChannel* ch = &fm->channel[opmKeyChannelField(data)];
  const uint8_t keys = opmKeyOperatorsField(data);
  for (int i = 0; i < 4; ++i) envelopeSetKey(&ch->op[i], (keys & (1 << i)) != 0, ch->op[i].csmKey);
}

// Registers without a case are ignored. The LFO and noise settings are only stored here;
// opmStartBlock reads them at the next block.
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
      // The whole byte is kept because phaseAdvance uses both halves: 0x21 advances the phase by
      // 17 << 2 = 68 a sample.
      fm->opmLfo.frequency = data;
      break;
    case kOpmLfoDepthRegister:
      // The depth not picked keeps its value: 0x85 sets PMD to 5 and leaves AMD alone.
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

// The increment goes first, since that call also sets the operator's key code, which must be
// current when the envelope rates are updated.
void opmRefreshChannel(FmEngine* fm, int index) {
  FmChannel* ch = &fm->channel[index];
  for (FmOperator& op : ch->op) {
    opmRefreshIncrement(&op, *ch, fm->opmLfo.pm);  // also the key code, from the channel's
    envelopeUpdateRates(&op);
  }
}

// The ranges are tested from the top down, so writeOperator gets no kind below 0x40 and its table
// index cannot wrap. For example, 0x6B is kind 0x60, channel 3, group 1, hence op[2].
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
