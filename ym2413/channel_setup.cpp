// Operators' parameters from the registers (see the header).
#include "ym2413/channel_setup.h"

#include "fm/envelope_steps.h"
#include "ym2413/envelope.h"
#include "ym2413/tables.h"

namespace ym2413 {

namespace {

constexpr uint8_t kSustainOnReleaseRate = 20;   // SUS set: rate 5
constexpr uint8_t kPercussiveReleaseRate = 28;  // percussive EG, SUS clear: rate 7
constexpr int32_t kTotalLevelUnit = 8;          // 0.75 dB
constexpr int32_t kVolumeUnit = 32;             // 3 dB

// The drum key bits of register 0x0E for channels 7-9, modulator then carrier: the bass drum
// keys both its operators, then the high hat and snare, then the tom and top cymbal.
constexpr uint8_t kDrumKeyBit[3][2] = {{4, 4}, {0, 3}, {2, 1}};

// The attenuation a channel's volume nibbles give an operator: the carrier takes the low nibble
// of register 0x30 + channel; in rhythm mode the high hat and tom (the modulators of channels 8
// and 9) take the high nibble, while the bass drum's modulator keeps its total level.
int32_t operatorLevel(const uint8_t* registers, int channel, int slot, const uint8_t* instrument) {
  const uint8_t volumes = registers[0x30 + channel];
  if (slot == 1) return (volumes & 15) * kVolumeUnit;
  if (rhythmMode(registers) && channel > kFirstDrumChannel) return (volumes >> 4) * kVolumeUnit;
  return (instrument[2] & 63) * kTotalLevelUnit;
}

}  // namespace

ChannelPitch channelPitch(const uint8_t* registers, int channel) {
  const uint8_t high = registers[0x20 + channel];
  return {registers[0x10 + channel] | (high & 1u) << 8, (high >> 1) & 7u};
}

const uint8_t* channelInstrument(const uint8_t* registers, int channel) {
  if (rhythmMode(registers) && channel >= kFirstDrumChannel) return kRhythmRom[channel - kFirstDrumChannel].bytes;
  const int number = registers[0x30 + channel] >> 4;
  return number ? kMelodyRom[number - 1].bytes : registers;
}

uint32_t phaseStep(ChannelPitch pitch, uint32_t doubledMultiple, bool vibrato, int32_t vibratoOffset) {
  uint32_t frequency = pitch.fnum * 8;
  if (vibrato) frequency = (frequency + ((vibratoOffset * int32_t((pitch.fnum >> 6) & 7)) >> 1)) & 0xFFF;
  return (((frequency << pitch.block) >> 2) * doubledMultiple) >> 1;
}

uint32_t setUpChannel(const uint8_t* registers, int channel, int32_t vibratoOffset, Operator* ops) {
  const uint8_t* instrument = channelInstrument(registers, channel);
  const ChannelPitch pitch = channelPitch(registers, channel);
  const bool sustainOn = (registers[0x20 + channel] & 0x20) != 0;
  const uint32_t keyCode = 2 * pitch.block + (pitch.fnum >> 8);
  const int32_t keyScaleBase = kKeyScaleLevel[pitch.fnum >> 5] - 8 * (7 - int32_t(pitch.block));
  for (int slot = 0; slot < 2; ++slot) {
    Operator& op = ops[slot];
    const uint8_t flags = instrument[slot];
    const bool sustained = (flags & 0x20) != 0;
    const uint32_t keyScale = (flags & 0x10) ? keyCode : keyCode >> 2;
    const uint32_t keyScaleLevel = instrument[2 + slot] >> 6;
    op.tremolo = (flags & 0x80) != 0;
    op.vibrato = (flags & 0x40) != 0;
    op.doubledMultiple = kDoubledMultiple[flags & 15];
    op.waveform = (instrument[3] >> (3 + slot)) & 1 ? kHalfSine : kSine;
    op.step = phaseStep(pitch, op.doubledMultiple, op.vibrato, vibratoOffset);
    op.attenuation = operatorLevel(registers, channel, slot, instrument);
    if (keyScaleLevel && keyScaleBase > 0) op.attenuation += keyScaleBase << keyScaleLevel;
    const uint32_t attackDecay = instrument[4 + slot], sustainRelease = instrument[6 + slot];
    const uint32_t sustainLevel = sustainRelease >> 4;
    op.sustainLevel = int32_t(sustainLevel == 15 ? 31 : sustainLevel) * 32;
    const uint8_t releaseRate = fm::scaledEnvelopeRate(sustainRelease & 15, keyScale);
    op.rates[int(EnvelopeState::damp)] = kDampRate;
    op.rates[int(EnvelopeState::attack)] = fm::scaledEnvelopeRate(attackDecay >> 4, keyScale);
    op.rates[int(EnvelopeState::decay)] = fm::scaledEnvelopeRate(attackDecay & 15, keyScale);
    op.rates[int(EnvelopeState::sustain)] = sustained ? 0 : releaseRate;
    op.rates[int(EnvelopeState::release)] =
        sustainOn ? kSustainOnReleaseRate : sustained ? releaseRate : kPercussiveReleaseRate;
  }
  return instrument[3] & 7;
}

bool operatorKey(const uint8_t* registers, int op) {
  const int channel = op / 2;
  if (registers[0x20 + channel] & 0x10) return true;
  if (!rhythmMode(registers) || channel < kFirstDrumChannel) return false;
  return (registers[kRhythmRegister] >> kDrumKeyBit[channel - kFirstDrumChannel][op & 1]) & 1;
}

}  // namespace ym2413
