// The OPLL's sample loop. The operators' parameters are set up again only at the first sample
// after register writes, which is also when key changes take effect. Samples are made in blocks
// that end where the vibrato moves: each operator's envelope is worked out through the block
// first, as the attenuation of each of its samples; then per sample every operator adds its
// phase step, and the operators' outputs make the channels' 9-bit values and the two outputs'
// sums.
#include "ym2413/ym2413.h"

#include <algorithm>
#include <cstring>

#include "ym2413/channel_setup.h"
#include "ym2413/envelope.h"
#include "ym2413/lfo.h"
#include "ym2413/rhythm.h"
#include "ym2413/tables.h"

namespace ym2413 {

namespace {

constexpr int kBassDrum = 2 * kFirstDrumChannel;  // channel 7's modulator; its carrier follows
constexpr int kHighHat = kBassDrum + 2, kSnare = kBassDrum + 3, kTom = kBassDrum + 4, kTopCymbal = kBassDrum + 5;

// The operator's 14-bit output for a phase index (any bits above the tenth are dropped) and the
// attenuation its envelope gives it (envelopeFill). An envelope above 0x380 needs no test: its
// attenuation alone shifts the output to 0.
inline int32_t operatorOutput(const uint16_t* wave, uint32_t phase, uint32_t attenuation) {
  const uint32_t logSine = wave[phase & 1023];
  const uint32_t value = (logSine >> 1) + attenuation;
  const int32_t magnitude = kOperatorTables.power[value & 255] >> (value >> 8);
  const int32_t negative = -int32_t(logSine & 1);
  return (magnitude ^ negative) - negative;
}

// Walks a block of `frames` samples in spans that end where an operator's attack starts after
// its damp phase: before each span, the phases of the operators whose attack starts there are
// cleared.
template <int kCount, typename Span>
void spansBetweenRestarts(const int (&restart)[kCount], uint32_t (&phase)[kCount], int frames, Span span) {
  int from = 0;
  while (from < frames) {
    int to = frames;
    for (int k = 0; k < kCount; ++k) {
      if (restart[k] == from) phase[k] = 0;
      if (restart[k] > from && restart[k] < to) to = restart[k];
    }
    span(from, to);
    from = to;
  }
}

// The sum of one output's 9-bit values on the reference's scale.
inline int32_t outputScale(int32_t sum) { return sum * 128 / 9; }

}  // namespace

void Ym2413::reset() {
  std::memset(registers_, 0, sizeof registers_);
  for (Operator& op : operators_) {
    op = Operator{};
    op.level = kMaxLevel;
    op.state = EnvelopeState::release;
  }
  for (Channel& channel : channels_) channel = Channel{};
  envelopeCounter_ = 0;
  tremoloCounter_ = 0;
  vibratoCounter_ = 0;
  noise_ = kNoiseSeed;
  applyWrites();
}

void Ym2413::write(uint32_t bank, uint32_t reg, uint8_t data) {
  if (bank != 0 || reg >= kRegisters) return;
  registers_[reg] = data;
  written_ = true;
}

void Ym2413::generate(int32_t* out, int frames) {
  if (frames <= 0) return;
  if (written_) applyWrites();
  while (frames > 0) {
    const uint32_t toStep = kVibratoStepSamples - vibratoCounter_ % kVibratoStepSamples;
    const int count = int(std::min<uint32_t>({uint32_t(frames), toStep, kBlockFrames}));
    run(out, count);
    out += count * kOutputsPerFrame;
    frames -= count;
    if (vibratoCounter_ % kVibratoStepSamples == 0) followVibrato();
  }
}

// The operators set up from the registers, then the key changes: a key-on's attack uses the
// rates just written.
void Ym2413::applyWrites() {
  const int32_t offset = vibratoOffset(vibratoCounter_);
  for (int channel = 0; channel < kChannels; ++channel)
    channels_[channel].feedback = setUpChannel(registers_, channel, offset, &operators_[2 * channel]);
  for (int index = 0; index < kOperators; ++index) {
    Operator& op = operators_[index];
    const bool key = operatorKey(registers_, index);
    if (key && !op.keyed) envelopeKeyOn(&op);
    if (!key && op.keyed) envelopeKeyOff(&op);
    op.keyed = key;
  }
  written_ = false;
}

// The steps of the operators with vibrato on, at the vibrato's new offset.
void Ym2413::followVibrato() {
  const int32_t offset = vibratoOffset(vibratoCounter_);
  for (int index = 0; index < kOperators; ++index) {
    Operator& op = operators_[index];
    if (op.vibrato) op.step = phaseStep(channelPitch(registers_, index / 2), op.doubledMultiple, true, offset);
  }
}

// A block of samples: the samples' shared values first (the envelope counter runs on from
// envelopeCounter_), then the channels add their values to their output's sums.
void Ym2413::run(int32_t* out, int frames) {
  const bool rhythm = rhythmMode(registers_);
  const int melodyChannels = rhythm ? kFirstDrumChannel : kChannels;
  SharedBlock shared;
  for (int i = 0; i < frames; ++i) {
    shared.tremolo[i] = tremoloLevel(tremoloCounter_);
    tremoloCounter_ = tremoloCounter_ + 1 == kTremoloPeriod ? 0 : tremoloCounter_ + 1;
    shared.noise[i] = noiseStep(&noise_);
  }
  int32_t melody[kBlockFrames] = {};
  for (int channel = 0; channel < melodyChannels; channel += kChannelGroup) melodyBlock(channel, shared, melody, frames);
  int32_t drums[kBlockFrames];
  if (rhythm) {
    rhythmBlock(shared, drums, frames);
  } else {
    std::fill(drums, drums + frames, 0);
  }
  for (int i = 0; i < frames; ++i) {
    out[kOutputsPerFrame * i] = outputScale(melody[i]);
    out[kOutputsPerFrame * i + 1] = outputScale(drums[i]);
  }
  envelopeCounter_ += uint32_t(frames);
  vibratoCounter_ += uint32_t(frames);
}

// Three melody channels' 9-bit values, side by side, so that the three modulators' chains of
// feedback from sample to sample overlap: the carrier is modulated by half the modulator's output
// of the previous sample, the modulator by its own last two outputs when feedback is on.
void Ym2413::melodyBlock(int firstChannel, const SharedBlock& shared, int32_t* sums, int frames) {
  constexpr int kGroup = kChannelGroup, kGroupOperators = 2 * kChannelGroup;
  Operator* ops = &operators_[2 * firstChannel];
  uint16_t attenuation[kGroupOperators][kBlockFrames];
  int restart[kGroupOperators];
  uint32_t phase[kGroupOperators], step[kGroupOperators];
  const uint16_t* wave[kGroupOperators];
  for (int k = 0; k < kGroupOperators; ++k) {
    // The phase is taken before the envelope is: an attack after the damp clears it, which the
    // sample loop does where that attack starts.
    phase[k] = ops[k].phase;
    restart[k] = envelopeFill(&ops[k], envelopeCounter_ + 1, shared.tremolo, frames, attenuation[k]);
    step[k] = ops[k].step;
    wave[k] = kOperatorTables.wave[ops[k].waveform];
  }
  int32_t last[kGroup], previous[kGroup];
  uint32_t feedbackShift[kGroup];
  int32_t feedbackMask[kGroup];
  for (int k = 0; k < kGroup; ++k) {
    const Channel& state = channels_[firstChannel + k];
    last[k] = state.modulatorOutput;
    previous[k] = state.previousModulatorOutput;
    feedbackShift[k] = 10 - state.feedback;
    feedbackMask[k] = state.feedback ? -1 : 0;
  }
  spansBetweenRestarts(restart, phase, frames, [&](int from, int to) {
    for (int i = from; i < to; ++i) {
      int32_t sum = 0;
      for (int k = 0; k < kGroup; ++k) {
        const int m = 2 * k, c = 2 * k + 1;
        phase[m] += step[m];
        phase[c] += step[c];
        const int32_t feedback = ((last[k] + previous[k]) >> feedbackShift[k]) & feedbackMask[k];
        const int32_t input = last[k] >> 1;
        previous[k] = last[k];
        last[k] = operatorOutput(wave[m], (phase[m] >> 10) + uint32_t(feedback), attenuation[m][i]);
        sum += operatorOutput(wave[c], (phase[c] >> 10) + uint32_t(input), attenuation[c][i]) >> 5;
      }
      sums[i] += sum;
    }
  });
  for (int k = 0; k < kGroupOperators; ++k) ops[k].phase = phase[k];
  for (int k = 0; k < kGroup; ++k) {
    channels_[firstChannel + k].modulatorOutput = last[k];
    channels_[firstChannel + k].previousModulatorOutput = previous[k];
  }
}

// The drums' sum: the bass drum is a channel whose carrier takes this very sample's modulator
// output; the tom plays its own phase; the high hat, snare and top cymbal play drumPhases. Each
// drum channel's value counts twice, as it fills two of the chip's output slots.
void Ym2413::rhythmBlock(const SharedBlock& shared, int32_t* sums, int frames) {
  constexpr int kDrumOperators = kOperators - kBassDrum;
  constexpr int kBd = 0, kBdCarrier = 1, kHh = kHighHat - kBassDrum, kSd = kSnare - kBassDrum,
                kTm = kTom - kBassDrum, kCy = kTopCymbal - kBassDrum;
  Operator* ops = &operators_[kBassDrum];
  uint16_t attenuation[kDrumOperators][kBlockFrames];
  int restart[kDrumOperators];
  uint32_t phase[kDrumOperators], step[kDrumOperators];
  const uint16_t* wave[kDrumOperators];
  for (int k = 0; k < kDrumOperators; ++k) {
    // The phase is taken before the envelope is: an attack after the damp clears it, which the
    // sample loop does where that attack starts.
    phase[k] = ops[k].phase;
    restart[k] = envelopeFill(&ops[k], envelopeCounter_ + 1, shared.tremolo, frames, attenuation[k]);
    step[k] = ops[k].step;
    wave[k] = kOperatorTables.wave[ops[k].waveform];
  }
  Channel& bass = channels_[kFirstDrumChannel];
  int32_t last = bass.modulatorOutput, previous = bass.previousModulatorOutput;
  const uint32_t feedbackShift = 10 - bass.feedback;
  const int32_t feedbackMask = bass.feedback ? -1 : 0;
  spansBetweenRestarts(restart, phase, frames, [&](int from, int to) {
    for (int i = from; i < to; ++i) {
      for (int k = 0; k < kDrumOperators; ++k) phase[k] += step[k];
      const int32_t feedback = ((last + previous) >> feedbackShift) & feedbackMask;
      previous = last;
      last = operatorOutput(wave[kBd], (phase[kBd] >> 10) + uint32_t(feedback), attenuation[kBd][i]);
      const int32_t bassDrum =
          operatorOutput(wave[kBdCarrier], (phase[kBdCarrier] >> 10) + uint32_t(last >> 1), attenuation[kBdCarrier][i]) >> 5;
      const DrumPhases drum = drumPhases((phase[kHh] >> 10) & 1023, (phase[kCy] >> 10) & 1023, shared.noise[i]);
      const int32_t highHatAndSnare = drumPairSum(operatorOutput(wave[kHh], drum.highHat, attenuation[kHh][i]) >> 5,
                                                  operatorOutput(wave[kSd], drum.snare, attenuation[kSd][i]) >> 5);
      const int32_t tomAndCymbal = drumPairSum(operatorOutput(wave[kTm], phase[kTm] >> 10, attenuation[kTm][i]) >> 5,
                                               operatorOutput(wave[kCy], drum.topCymbal, attenuation[kCy][i]) >> 5);
      sums[i] = 2 * (bassDrum + highHatAndSnare + tomAndCymbal);
    }
  });
  for (int k = 0; k < kDrumOperators; ++k) ops[k].phase = phase[k];
  bass.modulatorOutput = last;
  bass.previousModulatorOutput = previous;
}

}  // namespace ym2413
