// The record of each modelled chip (see the header), with the parts that differ between the
// families: key code and increment, and the output stages.
#include "model_chips.h"

#include <cstdint>

#include "model_lfo.h"
#include "model_phase.h"

namespace fm_model {

namespace {

// Channel 3's special-mode frequency of op1, op2 and op3: 0xA9, 0xAA, 0xA8 (0xA8 + i).
const int kSpecialSlot[3] = {1, 2, 0};

uint32_t opnKeyCodeOf(const FmModel& model, int channel, int op) {
  const OpnFrequency frequency = opnOperatorFrequency(model, channel, op);
  return opnKeyCode(frequency.fnumber, frequency.block);
}

uint32_t opnIncrementOf(const FmModel& model, int channel, int op) {
  const OpnFrequency frequency = opnOperatorFrequency(model, channel, op);
  const ModelChannel& ch = model.channel[channel];
  const ModelOperator& o = ch.op[op];
  const int32_t vibrato = opnVibratoOffset(frequency.fnumber, ch.pmSensitivity, model.lfoCounter);
  return opnIncrement(frequency.fnumber, frequency.block, vibrato, o.detune,
                      opnKeyCode(frequency.fnumber, frequency.block), o.multiple);
}

uint32_t opmKeyCodeOf(const FmModel& model, int channel, int) { return opmKeyCode(model.channel[channel].keyCode); }

uint32_t opmIncrementOf(const FmModel& model, int channel, int op) {
  const ModelChannel& ch = model.channel[channel];
  const ModelOperator& o = ch.op[op];
  return opmIncrement(ch.keyCode, ch.keyFraction, o.coarseDetune, opmVibrato(model.lfoPm, ch.pmSensitivity),
                      o.detune, o.multiple);
}

int16_t saturated(int32_t value) {
  return int16_t(value < INT16_MIN ? INT16_MIN : value > INT16_MAX ? INT16_MAX : value);
}

// OPNA and OPN: the channels' halved carriers added digitally (channels 4-6 only while 0x29
// bit 7 is set) and saturated to 16 bits.
ModelSample opnaMix(const FmModel& model) {
  ModelSample sample{};
  const int channels = chipRules(model.chip).channels;
  for (int c = 0; c < channels; ++c) {
    if (c >= 3 && !model.sixChannels) continue;
    if (model.channel[c].left) sample.sum[0] += model.channelValue[c];
    if (model.channel[c].right) sample.sum[1] += model.channelValue[c];
  }
  for (int side = 0; side < 2; ++side) sample.output[side] = saturated(sample.sum[side]);
  return sample;
}

// OPN2: each channel's 9-bit value on its own (channel 6 replaced by the DAC while it is on),
// gated by pan, offset by the ladder (+4 from 0 up, -3 below), and the six averaged:
// trunc(sum x 128 x 64 / (6 x 65)).
ModelSample opn2Mix(const FmModel& model) {
  ModelSample sample{};
  const int32_t dac = 2 * (int32_t(model.dacData) - 128) + model.dacLowBit;
  for (int c = 0; c < 6; ++c) {
    const ModelChannel& ch = model.channel[c];
    const int32_t value = c == 5 && model.dacOn ? dac : model.channelValue[c];
    const bool heard[2] = {ch.left, ch.right};
    for (int side = 0; side < 2; ++side) {
      const int32_t v = heard[side] ? value : 0;
      sample.sum[side] += v >= 0 ? v + 4 : v - 3;
    }
  }
  for (int side = 0; side < 2; ++side) sample.output[side] = saturated(sample.sum[side] * 8192 / 390);
  return sample;
}

// The YM3012's floating-point word keeps 9 bits below the highest significant one (counted on
// -v - 1 for a negative v); the dropped bits are cleared, moving negative values down.
int16_t ym3012Truncated(int16_t value) {
  const int32_t magnitude = value >= 0 ? value : -int32_t(value) - 1;
  int highest = -1;
  for (int bit = 0; bit < 16; ++bit) {
    if (magnitude >> bit) highest = bit;
  }
  const int dropped = highest > 8 ? highest - 8 : 0;
  return int16_t(value & ~((1 << dropped) - 1));
}

// OPM: the channels' sums, saturated to 16 bits and then rounded by the YM3012's format.
ModelSample opmMix(const FmModel& model) {
  ModelSample sample{};
  for (int c = 0; c < 8; ++c) {
    if (model.channel[c].left) sample.sum[0] += model.channelValue[c];
    if (model.channel[c].right) sample.sum[1] += model.channelValue[c];
  }
  for (int side = 0; side < 2; ++side) sample.output[side] = ym3012Truncated(saturated(sample.sum[side]));
  return sample;
}

constexpr uint8_t kChannel3 = 1 << 2;
constexpr uint16_t kReleasedLevel = 896;
constexpr CarrierSum kOpnaCarriers = {1, INT32_MIN, INT32_MAX};
constexpr CarrierSum kOpn2Carriers = {5, -257, 256};
constexpr CarrierSum kOpmCarriers = {0, INT16_MIN, INT16_MAX};
constexpr EnvelopeRules kOpnEnvelope = {false, true};
constexpr EnvelopeRules kOpmEnvelope = {true, false};

// Indexed by FmChip. Fields: channels; write, key code, increment, LFO, tremolo, mix; envelope
// rules, carrier sum, released level; CSM's channels; features.
const ChipRules kChips[4] = {
    // OPNA
    {6, opnWrite, opnKeyCodeOf, opnIncrementOf, opnLfoStep, opnTremolo, opnaMix, kOpnEnvelope, kOpnaCarriers, 0,
     kChannel3, kSecondBank | kLfoAndPan | kSixChannelBit},
    // OPN: the OPNA's first bank without the LFO, the stereo registers and the six-channel bit
    {3, opnWrite, opnKeyCodeOf, opnIncrementOf, opnLfoStep, opnTremolo, opnaMix, kOpnEnvelope, kOpnaCarriers, 0,
     kChannel3, 0},
    // OPN2
    {6, opnWrite, opnKeyCodeOf, opnIncrementOf, opnLfoStep, opnTremolo, opn2Mix, kOpnEnvelope, kOpn2Carriers,
     kReleasedLevel, kChannel3, kSecondBank | kPendingLatches | kLfoAndPan | kDac},
    // OPM
    {8, opmWrite, opmKeyCodeOf, opmIncrementOf, opmNoiseAndLfoStep, opmTremolo, opmMix, kOpmEnvelope, kOpmCarriers,
     kReleasedLevel, 0xFF, kNoise},
};

}  // namespace

const ChipRules& chipRules(FmChip chip) { return kChips[static_cast<int>(chip)]; }

OpnFrequency opnOperatorFrequency(const FmModel& model, int channel, int op) {
  if (channel == 2 && model.channel3Mode != 0 && op < 3) {
    const int slot = kSpecialSlot[op];
    return {model.specialFnumber[slot], model.specialBlock[slot]};
  }
  return {model.channel[channel].fnumber, model.channel[channel].block};
}

}  // namespace fm_model
