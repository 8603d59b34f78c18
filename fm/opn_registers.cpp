// The OPN family's register map (the OPNA's FM part and the OPN2): operator registers 0x30-0x9E
// and channel registers 0xA0-0xB6 in each bank, the frequency latches, and the first bank's mode
// registers (LFO, timer A, channel 3's mode and CSM, key on/off, the OPNA's six-channel bit, the
// OPN2's DAC). Timer B and the status flags are not modelled: nothing reads the chip.
#include <cstdint>

#include "fm/csm.h"
#include "fm/envelope.h"
#include "fm/fm_chips.h"
#include "fm/fm_frequency.h"
#include "fm/fm_registers.h"
#include "fm/operator_registers.h"
#include "fm/phase.h"

namespace fm {

namespace {

// Channel 3's special-mode frequency slots (0xA8 + i) of op1, op2 and op3.
const int kSpecialSlot[3] = {1, 2, 0};

void updateOperatorFrequency(const FmEngine& fm, FmChannel* ch, FmOperator* op) {
  op->keyCode = keyCode(op->fnumber, op->block);
  envelopeUpdateRates(op);
  refreshIncrement(op, ch->pmSensitivity, fm.lfo.counter);
}

void updateVibrato(FmEngine* fm) {
  for (FmChannel& ch : fm->channel) {
    if (ch.pmSensitivity != 0) opnChannelVibrato(&ch, fm->lfo.counter);
  }
}

// The fields of the operator registers 0x30, 0x40, ... 0x90.
constexpr OperatorField kOperatorFields[7] = {
    OperatorField::detuneMultiple, OperatorField::totalLevel,     OperatorField::keyScaleAttack,
    OperatorField::amDecay,        OperatorField::sustainRate,    OperatorField::sustainRelease,
    OperatorField::ssgEnvelope,
};

void writeOperator(FmEngine* fm, int index, FmOperator* op, uint32_t base, uint8_t data) {
  if (writeOperatorField(op, kOperatorFields[(base - kFirstOperatorRegister) >> 4], data))
    updateOperatorFrequency(*fm, &fm->channel[index], op);
}

// A low byte commits the latched block and high bits. With pending latches only a high byte
// written since the last commit is taken, else the low byte is ignored; without them the latch
// is taken again.
bool commitLatch(const FmChipRules& rules, uint8_t latch, bool* pending, uint8_t low, uint16_t* fnumber,
                 uint8_t* block) {
  if (chipHas(rules, kPendingLatches)) {
    if (!*pending) return false;
    *pending = false;
  }
  *fnumber = static_cast<uint16_t>(low | fnumberHighField(latch));
  *block = blockField(latch);
  return true;
}

void writeChannel(FmEngine* fm, const FmChipRules& rules, bool secondBank, uint32_t reg, uint8_t data) {
  int offset = registerChannel(reg);
  if (offset < 0) return;
  int index = offset + (secondBank ? 3 : 0);
  FmChannel* ch = &fm->channel[index];
  const int latch = chipHas(rules, kPendingLatches) && secondBank ? 1 : 0;
  switch (channelRegisterKind(reg)) {
    case 0xA0:
      if (commitLatch(rules, fm->frequencyLatch[latch], &fm->frequencyPending[latch], data, &ch->fnumber,
                      &ch->block))
        opnRefreshChannel(fm, index);
      break;
    case 0xA4:
      fm->frequencyLatch[latch] = data;
      fm->frequencyPending[latch] = true;
      break;
    case 0xA8:
      if (secondBank) break;  // the special mode exists for channel 3 only
      if (commitLatch(rules, fm->specialLatch, &fm->specialPending, data, &fm->specialFnumber[offset],
                      &fm->specialBlock[offset]))
        opnRefreshChannel(fm, 2);
      break;
    case 0xAC:
      if (secondBank) break;
      fm->specialLatch = data;
      fm->specialPending = true;
      break;
    case 0xB0:
      ch->feedback = feedbackField(data);
      ch->algorithm = algorithmField(data);
      break;
    case 0xB4:
      ch->leftOn = leftEnableField(data);
      ch->rightOn = rightEnableField(data);
      ch->amShift = kAmShifts[amSensitivityField(data)];
      ch->pmSensitivity = pmSensitivityField(data);
      opnRefreshChannel(fm, index);
      break;
  }
}

void writeKey(FmEngine* fm, uint8_t data) {
  int index = keyChannelField(data);
  if (index < 0) return;
  uint8_t keys = keyOperatorsField(data);
  for (int i = 0; i < 4; ++i) {
    FmOperator* op = &fm->channel[index].op[i];
    envelopeSetKey(op, (keys & (1 << i)) != 0, op->csmKey);
  }
}

}  // namespace

void opnRefreshChannel(FmEngine* fm, int index) {
  FmChannel* ch = &fm->channel[index];
  for (int i = 0; i < 4; ++i) {
    FmOperator* op = &ch->op[i];
    if (index == 2 && fm->channel3Special && i < 3) {
      op->fnumber = fm->specialFnumber[kSpecialSlot[i]];
      op->block = fm->specialBlock[kSpecialSlot[i]];
    } else {
      op->fnumber = ch->fnumber;
      op->block = ch->block;
    }
    updateOperatorFrequency(*fm, ch, op);
  }
}

void opnWrite(FmEngine* fm, uint32_t address, uint8_t data) {
  const FmChipRules& rules = fmChipRules(fm->chip);
  if (address >= 2 * kSecondBank) return;
  bool secondBank = inSecondBank(address);
  uint32_t reg = bankRegister(address);
  if (isOperatorRegister(reg)) {
    int offset = registerChannel(reg);
    if (offset < 0) return;
    int index = offset + (secondBank ? 3 : 0);
    writeOperator(fm, index, &fm->channel[index].op[registerOperator(reg)], operatorRegisterKind(reg), data);
    return;
  }
  if (isChannelRegister(reg)) {
    writeChannel(fm, rules, secondBank, reg, data);
    return;
  }
  if (secondBank) return;
  switch (reg) {
    case kLfoRegister:
      lfoWrite(&fm->lfo, data);
      updateVibrato(fm);
      break;
    case kTimerAHighRegister:
      fm->timerA.value = timerAWithHighBits(fm->timerA.value, data);
      break;
    case kTimerALowRegister:
      fm->timerA.value = timerAWithLowBits(fm->timerA.value, data);
      break;
    case kChannel3ModeRegister: {
      fm->csmMode = csmModeField(data);
      timerARun(&fm->timerA, timerALoadField(data));
      bool special = channel3SpecialField(data);
      if (special != fm->channel3Special) {
        fm->channel3Special = special;
        opnRefreshChannel(fm, 2);
      }
      break;
    }
    case kKeyOnRegister:
      writeKey(fm, data);
      break;
    case kSixChannelRegister:
      if (chipHas(rules, kSixChannelBit)) fm->sixChannels = sixChannelField(data);
      break;
    case kDacDataRegister:
      if (chipHas(rules, kDac)) fm->dacData = data;
      break;
    case kDacEnableRegister:
      if (chipHas(rules, kDac)) fm->dacOn = dacEnableField(data);
      break;
    case kDacLowBitRegister:
      if (chipHas(rules, kDac)) fm->dacLowBit = dacLowBitField(data);
      break;
  }
}

}  // namespace fm
