// FM engine: register decoding, reset, and the blocks the samples are made in (the clocks in
// fm_block, the channels in fm_channels).
//
// Timers, status flags, interrupts and CSM key-on are not modelled: the module never reads the
// chip and plays no logs that depend on them, so 0x24-0x26 and the timer bits of 0x27 are ignored,
// and the CSM setting of 0x27 acts as channel 3's special mode without the timer's key-ons.
#include "fm/fm_engine.h"

#include <cstring>

#include "fm/envelope.h"
#include "fm/fm_block.h"
#include "fm/fm_channels.h"
#include "fm/fm_frequency.h"
#include "fm/fm_registers.h"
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

void updateChannelFrequency(FmEngine* fm, int index) {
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

void updateVibrato(FmEngine* fm) {
  for (FmChannel& ch : fm->channel) {
    if (ch.pmSensitivity != 0) updateChannelVibrato(&ch, fm->lfo.counter);
  }
}

void writeOperator(FmEngine* fm, int index, FmOperator* op, uint32_t base, uint8_t data) {
  switch (base) {
    case 0x30:
      op->detune = detuneField(data);
      op->multiple = multipleField(data);
      updateOperatorFrequency(*fm, &fm->channel[index], op);
      break;
    case 0x40:
      op->totalLevel = totalLevelField(data) << 3;
      envelopeRefresh(op);
      break;
    case 0x50:
      op->keyScale = keyScaleField(data);
      op->attackRate = attackRateField(data);
      envelopeUpdateRates(op);
      break;
    case 0x60:
      op->amEnabled = amEnableField(data);
      op->decayRate = decayRateField(data);
      envelopeUpdateRates(op);
      break;
    case 0x70:
      op->sustainRate = sustainRateField(data);
      envelopeUpdateRates(op);
      break;
    case 0x80: {
      uint8_t sl = sustainLevelField(data);
      op->sustainLevel = 2 * (sl == 15 ? 31 : sl);
      op->releaseRate = static_cast<uint8_t>(2 * releaseRateField(data) + 1);
      envelopeUpdateRates(op);
      break;
    }
    case 0x90:
      op->ssgMode = ssgEnvelopeField(data);
      if (!ssgEnvelopeOn(op->ssgMode)) op->inverted = false;
      envelopeRefresh(op);
      break;
  }
}

void writeChannel(FmEngine* fm, bool secondBank, uint32_t reg, uint8_t data) {
  int offset = registerChannel(reg);
  if (offset < 0) return;
  int index = offset + (secondBank ? 3 : 0);
  FmChannel* ch = &fm->channel[index];
  switch (channelRegisterKind(reg)) {
    case 0xA0:  // the low byte commits the latched block and high bits
      ch->fnumber = static_cast<uint16_t>(data | fnumberHighField(fm->frequencyLatch));
      ch->block = blockField(fm->frequencyLatch);
      updateChannelFrequency(fm, index);
      break;
    case 0xA4:
      fm->frequencyLatch = data;
      break;
    case 0xA8:
      if (secondBank) break;  // the special mode exists for channel 3 only
      fm->specialFnumber[offset] = static_cast<uint16_t>(data | fnumberHighField(fm->specialLatch));
      fm->specialBlock[offset] = blockField(fm->specialLatch);
      updateChannelFrequency(fm, 2);
      break;
    case 0xAC:
      if (!secondBank) fm->specialLatch = data;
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
      updateChannelFrequency(fm, index);
      break;
  }
}

void writeKey(FmEngine* fm, uint8_t data) {
  int index = keyChannelField(data);
  if (index < 0) return;
  uint8_t keys = keyOperatorsField(data);
  for (int i = 0; i < 4; ++i) {
    FmOperator* op = &fm->channel[index].op[i];
    if (keys & (1 << i))
      envelopeKeyOn(op);
    else
      envelopeKeyOff(op);
  }
}

}  // namespace

void fmReset(FmEngine* fm) {
  fmOperatorTables();  // built here, at power-on, rather than inside the first mix
  std::memset(fm, 0, sizeof *fm);
  lfoReset(&fm->lfo);
  for (int index = 0; index < 6; ++index) {
    FmChannel* ch = &fm->channel[index];
    ch->leftOn = ch->rightOn = true;
    ch->amShift = kAmShifts[0];
    for (FmOperator& op : ch->op) {
      op.level = 1023;
      op.state = EnvelopeState::release;
      op.releaseRate = 1;
      envelopeRefresh(&op);
    }
    updateChannelFrequency(fm, index);
  }
}

void fmWrite(FmEngine* fm, uint32_t address, uint8_t data) {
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
    writeChannel(fm, secondBank, reg, data);
    return;
  }
  if (secondBank) return;
  switch (reg) {
    case kLfoRegister:
      lfoWrite(&fm->lfo, data);
      updateVibrato(fm);
      break;
    case kChannel3ModeRegister: {
      bool special = channel3SpecialField(data);
      if (special != fm->channel3Special) {
        fm->channel3Special = special;
        updateChannelFrequency(fm, 2);
      }
      break;
    }
    case kKeyOnRegister:
      writeKey(fm, data);
      break;
    case kSixChannelRegister:
      fm->sixChannels = sixChannelField(data);
      break;
  }
}

void fmGenerate(FmEngine* fm, int32_t* stereo, int count) {
  const FmOperatorTables& tables = fmOperatorTables();
  // The envelope clock and the LFO are shared by all channels: step them first for a block of
  // samples, then let each channel run through the block on its own.
  BlockClocks clocks;
  for (int done = 0; done < count;) {
    const int run = count - done < BlockClocks::kSamples ? count - done : BlockClocks::kSamples;
    fmStartBlock(fm, run, &clocks);
    fmRunChannels(tables, fm, clocks, run, stereo + 2 * done);
    done += run;
  }
}

}  // namespace fm
