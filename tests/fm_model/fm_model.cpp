// The model's reset and its FM sample, in the order the chips work through one: CSM's key-on,
// the envelope clock, the LFO (and the OPM's noise), every operator's envelope and phase, every
// channel's operators, the output stage; timer A counts the sample at its end.
#include "fm_model.h"

#include <cstring>

#include "model_chips.h"
#include "model_envelope.h"
#include "model_output.h"

namespace fm_model {

namespace {

constexpr uint32_t kEnvelopeSamples = 3;  // the envelope ticks on every third sample
constexpr uint32_t kTimerAOverflow = 1024;

// A CSM key-on lasts the one sample after timer A's overflow; then the key register rules again.
void applyCsmKeys(FmModel* model, const ChipRules& rules) {
  const bool keyed = model->csmMode && model->timerAOverflowed;
  model->timerAOverflowed = false;
  for (int c = 0; c < rules.channels; ++c) {
    if (!(rules.csmChannels & (1 << c))) continue;
    for (int k = 0; k < 4; ++k) {
      ModelOperator* op = &model->channel[c].op[k];
      if (op->csmKey != keyed) setOperatorKey(op, op->keyRegister, keyed, rules.keyCode(*model, c, k));
    }
  }
}

void countTimerA(FmModel* model) {
  if (model->timerARunning && ++model->timerACount == kTimerAOverflow) {
    model->timerACount = model->timerAValue;
    model->timerAOverflowed = true;
  }
}

// A channel all of whose operators have released to the chip's released level is left out
// (on the chips that have that rule).
bool channelReleased(const ModelChannel& ch, const ChipRules& rules) {
  if (rules.releasedLevel == 0) return false;
  for (const ModelOperator& op : ch.op) {
    if (op.state != EnvelopeState::release || op.level < rules.releasedLevel) return false;
  }
  return true;
}

void stepOperators(FmModel* model, const ChipRules& rules, bool tick) {
  for (int c = 0; c < rules.channels; ++c) {
    for (int k = 0; k < 4; ++k) {
      ModelOperator* op = &model->channel[c].op[k];
      const uint32_t keyCode = rules.keyCode(*model, c, k);
      if (ssgEnvelopeOn(*op)) ssgEnvelopeCheck(op, keyCode);
      if (tick) envelopeTick(op, keyCode, model->envelopeTicks, rules.envelope);
      op->phase = (op->phase + rules.increment(*model, c, k)) & 0xFFFFF;
    }
  }
}

// Heard level, tremolo and total level, capped at 1023.
uint32_t attenuation(const ModelOperator& op, uint32_t tremolo) {
  const uint32_t sum = heardLevel(op) + (op.amOn ? tremolo : 0) + 8u * op.totalLevel;
  return sum < 1023 ? sum : 1023;
}

// op1 with its feedback, then op2, op3, op4 each modulated by half the sum of the current
// outputs that feed it; op1's output enters the feedback history.
int32_t channelValue(FmModel* model, const ChipRules& rules, int c) {
  ModelChannel* ch = &model->channel[c];
  const Algorithm& algorithm = kAlgorithms[ch->algorithm];
  const uint32_t tremolo = rules.tremolo(*model, *ch);
  int32_t outputs[4];
  for (int k = 0; k < 4; ++k) {
    const ModelOperator& op = ch->op[k];
    int32_t modulation = 0;
    if (k == 0) {
      if (ch->feedback) modulation = (ch->history[0] + ch->history[1]) >> (10 - ch->feedback);
    } else {
      for (int j = 0; j < k; ++j) {
        if (algorithm.modulators[k] & (1 << j)) modulation += outputs[j];
      }
      modulation >>= 1;
    }
    const uint32_t att = attenuation(op, tremolo);
    if (rules.releasedLevel != 0 && op.level > rules.releasedLevel)
      outputs[k] = 0;
    else if (chipHas(rules, kNoise) && c == 7 && k == 3 && model->noiseOn)
      outputs[k] = noiseOutput(model->noiseBit, att);
    else
      outputs[k] = sineOutput(((op.phase >> 10) + uint32_t(modulation)) & 1023, att);
  }
  ch->history[1] = ch->history[0];
  ch->history[0] = outputs[0];
  return sumCarriers(rules.carriers, algorithm.carriers, outputs);
}

}  // namespace

void runTimerA(FmModel* model, bool run) {
  if (run && !model->timerARunning) model->timerACount = model->timerAValue;
  model->timerARunning = run;
}

void modelReset(FmModel* model, FmChip chip) {
  std::memset(model, 0, sizeof *model);
  model->chip = chip;
  model->noiseRegister = 1;
  for (ModelChannel& ch : model->channel) {
    ch.left = ch.right = true;
    for (ModelOperator& op : ch.op) {
      op.level = kSilentLevel;
      op.state = EnvelopeState::release;
    }
  }
}

void modelWrite(FmModel* model, uint32_t bank, uint32_t reg, uint8_t data) {
  chipRules(model->chip).write(model, bank, reg, data);
}

ModelSample modelSample(FmModel* model) {
  const ChipRules& rules = chipRules(model->chip);
  applyCsmKeys(model, rules);
  // Which channels are left out is settled on the levels as the sample starts.
  bool released[8];
  for (int c = 0; c < rules.channels; ++c) {
    released[c] = channelReleased(model->channel[c], rules) || (chipHas(rules, kDac) && c == 5 && model->dacOn);
  }
  const bool tick = ++model->envelopeDivider == kEnvelopeSamples;
  if (tick) {
    model->envelopeDivider = 0;
    ++model->envelopeTicks;
  }
  rules.stepLfo(model);
  stepOperators(model, rules, tick);
  for (int c = 0; c < rules.channels; ++c) {
    if (released[c]) {
      // Nothing is computed; the feedback history takes op1's last output again.
      ModelChannel* ch = &model->channel[c];
      ch->history[1] = ch->history[0];
      model->channelValue[c] = 0;
    } else {
      model->channelValue[c] = channelValue(model, rules, c);
    }
  }
  const ModelSample sample = rules.mix(*model);
  countTimerA(model);
  return sample;
}

void modelGenerate(FmModel* model, int16_t* stereo, int frames) {
  for (int n = 0; n < frames; ++n) {
    const ModelSample sample = modelSample(model);
    stereo[2 * n] = sample.output[0];
    stereo[2 * n + 1] = sample.output[1];
  }
}

int modelChannels(FmChip chip) { return chipRules(chip).channels; }

OperatorView modelOperator(const FmModel& model, int channel, int op) {
  const ModelOperator& o = model.channel[channel].op[op];
  return {o.phase, o.level, o.state};
}

int32_t modelChannelValue(const FmModel& model, int channel) { return model.channelValue[channel]; }

}  // namespace fm_model
