// The OPM's register decoding for the model: the global registers 0x01-0x1B, the channel
// registers 0x20-0x3F (channel in bits 2-0) and the operator registers 0x40-0xFF (slot in bits
// 4-0: channel + 8 x group, the groups M1, M2, C1, C2).
#include <cstdint>

#include "model_chips.h"
#include "model_envelope.h"

namespace fm_model {

namespace {

// Slot groups M1, M2, C1, C2 are op1, op3, op2, op4.
const int kGroupOperator[4] = {0, 2, 1, 3};

void writeOperator(ModelOperator* op, uint32_t kind, uint8_t data) {
  switch (kind) {
    case 0x40:
      op->detune = (data >> 4) & 7;
      op->multiple = data & 15;
      break;
    case 0x60:
      op->totalLevel = data & 127;
      break;
    case 0x80:
      op->keyScale = data >> 6;
      op->attackRate = data & 31;
      break;
    case 0xA0:
      op->amOn = (data & 0x80) != 0;
      op->decayRate = data & 31;
      break;
    case 0xC0:
      op->coarseDetune = data >> 6;
      op->sustainRate = data & 31;
      break;
    case 0xE0:
      op->sustainLevel = data >> 4;
      op->releaseRate = data & 15;
      break;
  }
}

void writeChannel(ModelChannel* ch, uint32_t kind, uint8_t data) {
  switch (kind) {
    case 0x20:  // bit 7 the right output, bit 6 the left
      ch->right = (data & 0x80) != 0;
      ch->left = (data & 0x40) != 0;
      ch->feedback = (data >> 3) & 7;
      ch->algorithm = data & 7;
      break;
    case 0x28:
      ch->keyCode = data & 0x7F;
      break;
    case 0x30:
      ch->keyFraction = data >> 2;
      break;
    case 0x38:
      ch->pmSensitivity = (data >> 4) & 7;
      ch->amSensitivity = data & 3;
      break;
  }
}

// 0x08: bits 2-0 the channel, bits 3-6 key M1, C1, M2, C2 (op1, op2, op3, op4).
void writeKey(FmModel* model, uint8_t data) {
  const int channel = data & 7;
  const ChipRules& rules = chipRules(model->chip);
  for (int k = 0; k < 4; ++k) {
    ModelOperator* op = &model->channel[channel].op[k];
    setOperatorKey(op, (data >> (3 + k)) & 1, op->csmKey, rules.keyCode(*model, channel, k));
  }
}

void writeGlobal(FmModel* model, uint32_t reg, uint8_t data) {
  switch (reg) {
    case 0x01:
      model->lfoHeld = (data & 2) != 0;
      break;
    case 0x08:
      writeKey(model, data);
      break;
    case 0x0F:
      model->noiseOn = (data & 0x80) != 0;
      model->noiseFrequency = data & 31;
      break;
    case 0x10:
      model->timerAValue = uint16_t((model->timerAValue & 3) | data << 2);
      break;
    case 0x11:
      model->timerAValue = uint16_t((model->timerAValue & ~3u) | (data & 3));
      break;
    case 0x14:
      model->csmMode = (data & 0x80) != 0;
      runTimerA(model, data & 1);
      break;
    case 0x18:
      model->lfoFrequency = data;
      break;
    case 0x19:  // one address, two depths: bit 7 picks PMD
      if (data & 0x80)
        model->pmDepth = data & 0x7F;
      else
        model->amDepth = data & 0x7F;
      break;
    case 0x1B:
      model->lfoWaveform = data & 3;
      break;
  }
}

}  // namespace

void opmWrite(FmModel* model, uint32_t bank, uint32_t reg, uint8_t data) {
  if (bank != 0) return;
  if (reg >= 0x40 && reg <= 0xFF) {
    const uint32_t slot = reg & 31;
    writeOperator(&model->channel[slot & 7].op[kGroupOperator[slot >> 3]], reg & 0xE0, data);
  } else if (reg >= 0x20 && reg < 0x40) {
    writeChannel(&model->channel[reg & 7], reg & 0xF8, data);
  } else {
    writeGlobal(model, reg, data);
  }
}

}  // namespace fm_model
