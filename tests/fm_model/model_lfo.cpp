// The model's LFOs and noise generator (see the header).
#include "model_lfo.h"

#include "model_tables.h"

namespace fm_model {

namespace {

// After switching on, the first step comes on the (period + 2)-th sample: the divider starts
// two samples before its count.
constexpr int32_t kLfoStartDelay = 2;

// A triangle starting at its maximum, 126 down to 0 and back: counter 0 (the LFO off) gives the
// deepest tremolo.
int32_t opnCounterTremolo(uint32_t counter) { return 2 * int32_t(counter < 64 ? 63 - counter : counter - 64); }

// One shift of the noise register: a 17-stage XNOR feedback from bits 16 and 13; after it the
// latch takes bit 17 every 32 - NFRQ shifts.
void opmNoiseShift(FmModel* model) {
  const uint32_t r = model->noiseRegister;
  const uint32_t in = 1 ^ ((r >> 16) & 1) ^ ((r >> 13) & 1);
  model->noiseRegister = (r << 1) | in;
  if (model->noiseCounter >= (model->noiseFrequency ^ 31)) {
    model->noiseCounter = 0;
    model->noiseBit = (model->noiseRegister >> 17) & 1;
  } else {
    ++model->noiseCounter;
  }
}

struct LfoWave {
  int32_t am;  // 0..255
  int32_t pm;  // -128..127
};

LfoWave opmWave(const FmModel& model, int32_t x) {
  switch (model.lfoWaveform) {
    case 0:  // saw
      return {255 - x, x < 128 ? x : x - 256};
    case 1:  // square
      return {x < 128 ? 255 : 0, x < 128 ? 127 : -128};
    case 2: {  // triangle
      const int32_t pm = x < 64 ? 2 * x + 1 : x < 128 ? 254 - 2 * x : x < 192 ? 255 - 2 * x : 2 * x - 512;
      return {x < 128 ? 254 - 2 * x : 2 * x - 256, pm};
    }
    default: {  // noise: the snapshot kept for this position
      const int32_t v = model.noiseWave[x];
      return {v, v < 128 ? v : v - 256};
    }
  }
}

}  // namespace

void opnLfoWrite(FmModel* model, uint8_t data) {
  const bool on = (data & 8) != 0;
  if (on && !model->lfoOn) model->lfoDivider = -kLfoStartDelay;
  if (!on) model->lfoCounter = 0;
  model->lfoOn = on;
  model->lfoRate = data & 7;
}

void opnLfoStep(FmModel* model) {
  if (model->lfoOn && ++model->lfoDivider >= kLfoPeriod[model->lfoRate]) {
    model->lfoDivider = 0;
    model->lfoCounter = (model->lfoCounter + 1) & 127;
  }
  model->lfoAm = opnCounterTremolo(model->lfoCounter);
}

uint32_t opnTremolo(const FmModel& model, const ModelChannel& channel) {
  static const uint8_t kShift[4] = {7, 3, 1, 0};
  return uint32_t(model.lfoAm) >> kShift[channel.amSensitivity];
}

void opmNoiseAndLfoStep(FmModel* model) {
  opmNoiseShift(model);
  opmNoiseShift(model);
  const uint32_t advance = (16u + (model->lfoFrequency & 15)) << (model->lfoFrequency >> 4);
  model->lfoPhase = (model->lfoPhase + advance) & 0x3FFFFFFF;
  if (model->lfoHeld) model->lfoPhase = 0;
  const int32_t x = (model->lfoPhase >> 22) & 255;
  // The snapshot for the next position is taken on every sample before the LFO reaches it.
  model->noiseWave[(x + 1) & 255] = (model->noiseRegister >> 17) & 255;
  const LfoWave wave = opmWave(*model, x);
  model->lfoAm = (wave.am * model->amDepth) >> 7;
  model->lfoPm = (wave.pm * model->pmDepth) >> 7;
}

uint32_t opmTremolo(const FmModel& model, const ModelChannel& channel) {
  return channel.amSensitivity ? uint32_t(model.lfoAm) << (channel.amSensitivity - 1) : 0;
}

}  // namespace fm_model
