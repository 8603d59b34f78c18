// The OPN family's register decoding for the model: operator registers 0x30-0x9E and channel
// registers 0xA0-0xB6 in each bank (offset 3 selects nothing), the frequency latches, and the
// first bank's mode registers (LFO, timer A and channel 3's mode, key on/off, the OPNA's
// six-channel bit, the OPN2's DAC).
#include <cstdint>

#include "model_chips.h"
#include "model_envelope.h"
#include "model_lfo.h"

namespace fm_model {

namespace {

// Operator slots +0, +4, +8, +C hold op1, op3, op2, op4.
const int kSlotOperator[4] = {0, 2, 1, 3};

void writeOperator(ModelOperator* op, uint32_t kind, uint8_t data) {
  switch (kind) {
    case 0x30:
      op->detune = (data >> 4) & 7;
      op->multiple = data & 15;
      break;
    case 0x40:
      op->totalLevel = data & 127;
      break;
    case 0x50:
      op->keyScale = data >> 6;
      op->attackRate = data & 31;
      break;
    case 0x60:
      op->amOn = (data & 0x80) != 0;
      op->decayRate = data & 31;
      break;
    case 0x70:
      op->sustainRate = data & 31;
      break;
    case 0x80:
      op->sustainLevel = data >> 4;
      op->releaseRate = data & 15;
      break;
    case 0x90:
      // Switching the SSG-type envelope off ends its inversion.
      op->ssgMode = data & 15;
      if (!ssgEnvelopeOn(*op)) op->inverted = false;
      break;
  }
}

// A low byte commits the latched block and F-number bits 10-8. With pending latches (OPN2) only
// a high byte written since the last commit is taken, else the low byte is ignored; without them
// (one latch for both banks) the last high byte is taken again.
bool takeLatch(const ChipRules& rules, uint8_t latch, bool* pending, uint8_t data, uint16_t* fnumber,
               uint8_t* block) {
  if (chipHas(rules, kPendingLatches)) {
    if (!*pending) return false;
    *pending = false;
  }
  *fnumber = uint16_t(data | (latch & 7) << 8);
  *block = (latch >> 3) & 7;
  return true;
}

void writeChannel(FmModel* model, const ChipRules& rules, uint32_t bank, uint32_t reg, uint8_t data) {
  const int offset = reg & 3;
  ModelChannel* ch = &model->channel[offset + 3 * bank];
  const int latch = chipHas(rules, kPendingLatches) ? bank : 0;
  switch (reg & 0xFC) {
    case 0xA0:
      takeLatch(rules, model->frequencyLatch[latch], &model->frequencyPending[latch], data, &ch->fnumber, &ch->block);
      break;
    case 0xA4:
      model->frequencyLatch[latch] = data;
      model->frequencyPending[latch] = true;
      break;
    case 0xA8:  // channel 3's special-mode frequencies exist in the first bank only
      if (bank == 0)
        takeLatch(rules, model->specialLatch, &model->specialPending, data, &model->specialFnumber[offset],
                  &model->specialBlock[offset]);
      break;
    case 0xAC:
      if (bank == 0) {
        model->specialLatch = data;
        model->specialPending = true;
      }
      break;
    case 0xB0:
      ch->feedback = (data >> 3) & 7;
      ch->algorithm = data & 7;
      break;
    case 0xB4:
      if (!chipHas(rules, kLfoAndPan)) break;
      ch->left = (data & 0x80) != 0;
      ch->right = (data & 0x40) != 0;
      ch->amSensitivity = (data >> 4) & 3;
      ch->pmSensitivity = data & 7;
      break;
  }
}

// 0x28: channel codes 0-2 and 4-6 (3 and 7 select nothing); bits 4-7 key op1-op4.
void writeKey(FmModel* model, const ChipRules& rules, uint8_t data) {
  const int code = data & 7;
  if ((code & 3) == 3) return;
  const int channel = code < 4 ? code : code - 1;
  if (channel >= rules.channels) return;
  for (int k = 0; k < 4; ++k) {
    ModelOperator* op = &model->channel[channel].op[k];
    setOperatorKey(op, (data >> (4 + k)) & 1, op->csmKey, rules.keyCode(*model, channel, k));
  }
}

void writeMode(FmModel* model, const ChipRules& rules, uint32_t reg, uint8_t data) {
  switch (reg) {
    case 0x22:
      if (chipHas(rules, kLfoAndPan)) opnLfoWrite(model, data);
      break;
    case 0x24:
      model->timerAValue = uint16_t((model->timerAValue & 3) | data << 2);
      break;
    case 0x25:
      model->timerAValue = uint16_t((model->timerAValue & ~3u) | (data & 3));
      break;
    case 0x27:
      // Mode 1 and 3: channel 3's per-operator frequencies; mode 2: the same with CSM.
      model->channel3Mode = data >> 6;
      model->csmMode = model->channel3Mode == 2;
      runTimerA(model, data & 1);
      break;
    case 0x28:
      writeKey(model, rules, data);
      break;
    case 0x29:
      if (chipHas(rules, kSixChannelBit)) model->sixChannels = (data & 0x80) != 0;
      break;
    case 0x2A:
      if (chipHas(rules, kDac)) model->dacData = data;
      break;
    case 0x2B:
      if (chipHas(rules, kDac)) model->dacOn = (data & 0x80) != 0;
      break;
    case 0x2C:
      if (chipHas(rules, kDac)) model->dacLowBit = (data & 8) != 0;
      break;
  }
}

}  // namespace

void opnWrite(FmModel* model, uint32_t bank, uint32_t reg, uint8_t data) {
  const ChipRules& rules = chipRules(model->chip);
  if (bank > 1 || (bank == 1 && !chipHas(rules, kSecondBank))) return;
  if (reg >= 0x30 && reg < 0xB8) {
    if ((reg & 3) == 3) return;
    if (reg < 0xA0)
      writeOperator(&model->channel[(reg & 3) + 3 * bank].op[kSlotOperator[(reg >> 2) & 3]], reg & 0xF0, data);
    else
      writeChannel(model, rules, bank, reg, data);
    return;
  }
  if (bank == 0) writeMode(model, rules, reg, data);
}

}  // namespace fm_model
