// The operators through a block: phases from the block's increment, attenuations from the
// envelope's walk plus the fixed levels and the tremolo.
#include "opl/block.h"

#include "opl/lfo.h"
#include "opl/operator_tables.h"
#include "opl/phase.h"
#include "opl/registers.h"
#include "opl/rhythm.h"

namespace opl {

namespace {

void preparePhases(Operator* op, int32_t vibrato, int count, uint16_t* phases) {
  const uint32_t step = op->vibrato ? phaseStep(op->fnumber, op->block, op->doubledMultiple, vibrato) : op->step;
  uint32_t accumulator = op->phase;
  for (int n = 0; n < count; ++n) {
    accumulator += step;
    phases[n] = static_cast<uint16_t>(phaseIndex(accumulator));
  }
  op->phase = accumulator;
}

void prepareAttenuation(Operator* op, uint32_t counter, const int16_t* tremolo, int count, uint16_t* attenuation) {
  envelopeWalk(&op->envelope, counter, count, attenuation);
  // Levels, fixed attenuation and tremolo stay below 2048: the sum is made in 16 bits. (The
  // chip limits it to 1023; the level offset stops lower, where every level is 0.)
  const int16_t fixed = static_cast<int16_t>(op->fixedAttenuation);
  const int16_t mask = op->tremolo ? -1 : 0;
  for (int n = 0; n < count; ++n) {
    const int16_t total = static_cast<int16_t>(static_cast<int16_t>(attenuation[n]) + fixed + (tremolo[n] & mask));
    attenuation[n] = levelOffset(total);
  }
}

}  // namespace

void prepareBlock(Chip* chip, int count, BlockInputs* inputs) {
  const uint8_t depths = chip->registers[0][kRhythm];
  int16_t tremolo[kBlockSamples];
  for (int n = 0, counter = static_cast<int>(chip->tremoloCounter); n < count; ++n) {
    tremolo[n] = static_cast<int16_t>(tremoloAttenuation(static_cast<uint32_t>(counter), depths & kTremoloDeepBit));
    if (++counter == static_cast<int>(kTremoloPeriod)) counter = 0;
  }
  const int32_t vibrato = vibratoStep(chip->sample, depths & kVibratoDeepBit);
  const uint32_t counter = chip->sample + 1;  // the envelope counter of the block's first sample
  for (int i = 0; i < 2 * chip->channelCount(); ++i) {
    preparePhases(&chip->operators[i], vibrato, count, inputs->op[i].phase);
    prepareAttenuation(&chip->operators[i], counter, tremolo, count, inputs->op[i].attenuation);
  }
  uint32_t noise = chip->noise;
  for (int n = 0; n < count; ++n) {
    inputs->noise[n] = static_cast<uint8_t>(noiseBit(noise));
    noise = noiseNext(noise);
  }
  chip->noise = noise;
}

}  // namespace opl
