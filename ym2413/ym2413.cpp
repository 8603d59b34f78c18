// The OPLL's sample loop. The operators' parameters are set up again only at the first sample
// after register writes, which is also when key changes take effect. Samples are made in blocks
// of at most kBlockFrames that end where the vibrato moves: each operator's envelope is worked
// out through the block first, as the attenuation of each of its samples; then per sample every
// operator adds its phase step, and the operators' outputs make the channels' 9-bit values and
// the two outputs' sums.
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

// The operator's 14-bit output for a phase index (any bits above the tenth are dropped) and the
// attenuation its envelope gives it (envelopeFill): one look-up of the wave and one of the signed
// output. An envelope above 0x380 needs no test: its attenuation alone makes the output 0.
inline int32_t operatorOutput(const int16_t* signedPower, const uint16_t* wave, uint32_t phase, uint32_t attenuation) {
  return signedPower[wave[phase & 1023] + attenuation];
}

// A few operators through a block of samples: their envelopes worked out first, as the
// attenuation of each sample, and their phases, steps and waveforms held here for the sample
// loop, which walks the block in spans that end where an operator's attack starts after its damp
// phase (its phase is cleared before the span that starts there).
template <int kCount>
struct OperatorBlock {
  uint16_t attenuation[kCount][kBlockFrames];
  int restart[kCount];
  uint32_t phase[kCount], step[kCount];
  const uint16_t* wave[kCount];
  const int16_t* signedPower;

  OperatorBlock(const Operator* ops, const OperatorTables& tables) : signedPower(tables.signedPower) {
    for (int k = 0; k < kCount; ++k) {
      phase[k] = ops[k].phase;
      step[k] = ops[k].step;
      wave[k] = tables.wave[ops[k].waveform];
    }
  }
  // The phases were taken before: an attack after the damp clears an operator's phase, which the
  // sample loop does where that attack starts.
  void fillEnvelopes(Operator* ops, uint32_t firstCounter, const int32_t* tremolo, int frames) {
    for (int k = 0; k < kCount; ++k) restart[k] = envelopeFill(&ops[k], firstCounter, tremolo, frames, attenuation[k]);
  }
  void storePhases(Operator* ops) const {
    for (int k = 0; k < kCount; ++k) ops[k].phase = phase[k];
  }

  // Operator k's output at sample i for a phase index.
  int32_t output(int k, int i, uint32_t phaseIndex) const {
    return operatorOutput(signedPower, wave[k], phaseIndex, attenuation[k][i]);
  }
  uint32_t advance(int k) {
    phase[k] += step[k];
    return phase[k] >> 10;
  }

  template <typename Span>
  void walk(int frames, Span span) {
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
};

// A modulator's last two outputs and its feedback: the sum of both shifted right by 10 - FB, or
// nothing for FB 0.
struct Feedback {
  int32_t last, previous;
  uint32_t shift;
  int32_t mask;

  void load(const ChannelState& state) {
    last = state.modulatorOutput;
    previous = state.previousModulatorOutput;
    shift = 10 - state.feedback;
    mask = state.feedback ? -1 : 0;
  }
  uint32_t input() const { return uint32_t(((last + previous) >> shift) & mask); }
  void push(int32_t output) {
    previous = last;
    last = output;
  }
  void store(ChannelState* state) const {
    state->modulatorOutput = last;
    state->previousModulatorOutput = previous;
  }
};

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
  for (ChannelState& channel : channels_) channel = ChannelState{};
  envelopeCounter_ = 0;
  tremoloCounter_ = 0;
  vibratoCounter_ = 0;
  noise_ = kNoiseSeed;
  keyWentOff_ = keyWentOn_ = 0;
  applyWrites();
}

void Ym2413::write(uint32_t bank, uint32_t reg, uint8_t data) {
  if (bank != 0 || reg >= kRegisters) return;
  registers_[reg] = data;
  written_ = true;
  if (reg != kRhythmRegister && (reg < 0x20 || reg >= 0x20 + kChannels)) return;
  const int first = reg == kRhythmRegister ? 2 * kFirstDrumChannel : 2 * int(reg - 0x20);
  const int end = reg == kRhythmRegister ? kOperators : first + 2;
  for (int index = first; index < end; ++index) {
    const bool key = operatorKey(registers_, index);
    if (operators_[index].keyed && !key) keyWentOff_ |= 1u << index;
    if (!operators_[index].keyed && key) keyWentOn_ |= 1u << index;
  }
}

void Ym2413::generate(int32_t* out, int frames) {
  if (frames <= 0) return;
  if (written_) applyWrites();
  while (frames > 0) {
    const uint32_t toStep = kVibratoStepSamples - vibratoCounter_ % kVibratoStepSamples;
    const int count = int(std::min<uint32_t>({uint32_t(frames), toStep, uint32_t(kBlockFrames)}));
    run(out, count);
    out += count * kOutputsPerFrame;
    frames -= count;
    if (vibratoCounter_ % kVibratoStepSamples == 0) followVibrato();
  }
}

// The operators set up from the registers, then the key changes: a key-on's attack uses the
// rates just written. A key that went off and on again is released and keyed on; one that went
// on and off again, keyed on and released.
void Ym2413::applyWrites() {
  const int32_t offset = vibratoOffset(vibratoCounter_);
  for (int channel = 0; channel < kChannels; ++channel)
    channels_[channel].feedback = setUpChannel(registers_, channel, offset, &operators_[2 * channel]);
  for (int index = 0; index < kOperators; ++index) {
    Operator& op = operators_[index];
    const bool key = operatorKey(registers_, index);
    const bool wentOff = (keyWentOff_ >> index) & 1, wentOn = (keyWentOn_ >> index) & 1;
    if (op.keyed && (!key || wentOff)) envelopeKeyOff(&op);
    if (key && (!op.keyed || wentOff)) envelopeKeyOn(&op);
    if (!op.keyed && !key && wentOn) {
      envelopeKeyOn(&op);
      envelopeKeyOff(&op);
    }
    op.keyed = key;
  }
  keyWentOff_ = keyWentOn_ = 0;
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
  for (int channel = 0; channel < melodyChannels; channel += kChannelGroup)
    melodyBlock(channel, shared, melody, frames);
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
  Operator* ops = &operators_[2 * firstChannel];
  OperatorBlock<2 * kChannelGroup> block(ops, operatorTables());
  block.fillEnvelopes(ops, envelopeCounter_ + 1, shared.tremolo, frames);
  Feedback feedback[kChannelGroup];
  for (int k = 0; k < kChannelGroup; ++k) feedback[k].load(channels_[firstChannel + k]);
  block.walk(frames, [&](int from, int to) {
    for (int i = from; i < to; ++i) {
      int32_t sum = 0;
      for (int k = 0; k < kChannelGroup; ++k) {
        const int modulator = 2 * k, carrier = 2 * k + 1;
        const uint32_t modulatorPhase = block.advance(modulator), carrierPhase = block.advance(carrier);
        const uint32_t input = uint32_t(feedback[k].last >> 1);
        feedback[k].push(block.output(modulator, i, modulatorPhase + feedback[k].input()));
        sum += block.output(carrier, i, carrierPhase + input) >> 5;
      }
      sums[i] += sum;
    }
  });
  block.storePhases(ops);
  for (int k = 0; k < kChannelGroup; ++k) feedback[k].store(&channels_[firstChannel + k]);
}

// The drums' sum: the bass drum is a channel whose carrier takes this very sample's modulator
// output; the tom plays its own phase; the high hat, snare and top cymbal play drumPhases. Each
// drum channel's value counts twice, as it fills two of the chip's output slots.
void Ym2413::rhythmBlock(const SharedBlock& shared, int32_t* sums, int frames) {
  enum { kBassModulator, kBassCarrier, kHighHat, kSnare, kTom, kTopCymbal, kDrumOperators };
  Operator* ops = &operators_[2 * kFirstDrumChannel];
  OperatorBlock<kDrumOperators> block(ops, operatorTables());
  block.fillEnvelopes(ops, envelopeCounter_ + 1, shared.tremolo, frames);
  Feedback bass;
  bass.load(channels_[kFirstDrumChannel]);
  block.walk(frames, [&](int from, int to) {
    for (int i = from; i < to; ++i) {
      uint32_t phase[kDrumOperators];
      for (int k = 0; k < kDrumOperators; ++k) phase[k] = block.advance(k);
      bass.push(block.output(kBassModulator, i, phase[kBassModulator] + bass.input()));
      const int32_t bassDrum = block.output(kBassCarrier, i, phase[kBassCarrier] + uint32_t(bass.last >> 1)) >> 5;
      const DrumPhases drum = drumPhases(phase[kHighHat] & 1023, phase[kTopCymbal] & 1023, shared.noise[i]);
      const int32_t highHatAndSnare = drumPairSum(block.output(kHighHat, i, drum.highHat) >> 5,
                                                  block.output(kSnare, i, drum.snare) >> 5);
      const int32_t tomAndCymbal = drumPairSum(block.output(kTom, i, phase[kTom]) >> 5,
                                               block.output(kTopCymbal, i, drum.topCymbal) >> 5);
      sums[i] = 2 * (bassDrum + highHatAndSnare + tomAndCymbal);
    }
  });
  block.storePhases(ops);
  bass.store(&channels_[kFirstDrumChannel]);
}

}  // namespace ym2413
