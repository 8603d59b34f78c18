// The chip: register decoding, the key sampling, and the sample loop through the channels.
#include "opl/chip.h"

#include <cstring>

#include "opl/lfo.h"
#include "opl/phase.h"
#include "opl/registers.h"
#include "opl/waveforms.h"

namespace opl {

namespace {

// The key-scale level's base by the F-number's top four bits, 8 units an octave below block 7.
const uint8_t kKeyScaleBase[16] = {0, 24, 32, 37, 40, 43, 45, 47, 48, 50, 51, 52, 53, 54, 55, 56};
// The base's left shift for the KSL bits (7-6): 01 is 3 dB an octave, 10 1.5 dB, 11 6 dB.
const int8_t kKeyScaleShift[4] = {-1, 2, 1, 3};

constexpr uint16_t kSustainLevel15 = 992;

// The DAC word of the OPL and OPL2: a 16-bit sum kept to 10 significant bits past its leading
// one (a 3-bit exponent and a mantissa), rounding towards minus infinity; beyond 16 bits it clips.
int32_t dacWord(int32_t sum) {
  if (sum > 32767) return 32767;
  if (sum < -32768) return -32768;
  const uint32_t magnitude = static_cast<uint32_t>(sum < 0 ? -sum - 1 : sum);
  int dropped = 0;
  for (uint32_t u = magnitude >> 9; u != 0; u >>= 1) ++dropped;
  return sum & ~((1 << dropped) - 1);
}

int32_t clamp16(int32_t sum) { return sum > 32767 ? 32767 : (sum < -32768 ? -32768 : sum); }

}  // namespace

Chip::Chip(Variant variant) : variant_(variant) { reset(); }

void Chip::reset() {
  std::memset(registers_, 0, sizeof registers_);
  std::memset(operators_, 0, sizeof operators_);
  std::memset(channels_, 0, sizeof channels_);
  for (Operator& op : operators_) {
    op.envelope.level = kEnvelopeSilent;
    op.envelope.stage = kRelease;
  }
  sample_ = 0;
  tremoloCounter_ = 0;
  noise_ = 1;
  timer1_ = 0;
  csmKeyOn_ = false;
  refreshEverything();
}

void Chip::write(uint32_t bank, uint32_t reg, uint8_t data) {
  if (bank > 1 || reg > 0xFF) return;
  if (bank == 1) {
    if (variant_ != Variant::Opl3) return;
    // Until NEW is set, the second bank's writes other than to NEW itself land in the first.
    if (reg != kNewMode && !(registers_[1][kNewMode] & 1)) bank = 0;
  }
  writeBank(static_cast<int>(bank), reg, data);
}

void Chip::writeBank(int bank, uint32_t reg, uint8_t data) {
  uint8_t& stored = registers_[bank][reg];
  const uint8_t previous = stored;
  if (bank == 0 && reg == kTimerControl && (data & kFlagResetBit)) return;  // the flag reset only
  stored = data;
  if ((reg >= 0x20 && reg < 0xA0) || reg >= 0xE0) {
    const int op = slotOperator(reg & 0x1F);
    if (op >= 0) refreshOperator(bank * kBankOperators + op);
    return;
  }
  if (bank == 0) {
    switch (reg) {
      case kTest:
      case kKeyboardSplit:
        refreshEverything();
        return;
      case kRhythm:
        if ((previous ^ data) & kRhythmModeBit) refreshEverything();
        keysChanged_ = true;
        return;
      case kTimerControl:
        if ((data & ~previous) & kTimer1StartBit) timer1_ = registers_[0][kTimer1];
        return;
      default:
        break;
    }
  } else if (reg == kFourOperator || reg == kNewMode) {
    refreshEverything();
    return;
  }
  const uint32_t group = reg & 0xF0, within = reg & 0x0F;
  if ((group != kChannelFrequency && group != kChannelKey && group != kChannelConnection) || within > 8) return;
  const int channel = bank * kBankChannels + static_cast<int>(within);
  if (group == kChannelConnection) {
    refreshEverything();
    return;
  }
  if (group == kChannelKey && ((previous ^ data) & kKeyBit)) keysChanged_ = true;
  refreshOperator(2 * channel);
  refreshOperator(2 * channel + 1);
  if (channels_[channel].form == kFourOperators) {
    refreshOperator(2 * channel + 6);
    refreshOperator(2 * channel + 7);
  }
}

void Chip::refreshEverything() {
  const bool opl3 = variant_ == Variant::Opl3;
  const bool newMode = opl3 && (registers_[1][kNewMode] & 1);
  const bool rhythm = registers_[0][kRhythm] & kRhythmModeBit;
  for (int c = 0; c < 18; ++c) {
    Channel& channel = channels_[c];
    const uint8_t connection = registers_[c / kBankChannels][kChannelConnection + c % kBankChannels];
    const int feedback = (connection >> 1) & 7;
    channel.feedbackShift = static_cast<uint8_t>(feedback ? 10 - feedback : 0);
    channel.additive = connection & 1;
    channel.outputs = newMode ? (connection >> 4) & 3 : 3;
    channel.form = kTwoOperators;
  }
  if (newMode) {
    const uint8_t pairs = registers_[1][kFourOperator];
    for (int k = 0; k < 6; ++k) {
      if (!((pairs >> k) & 1)) continue;
      const int first = k < 3 ? k : kBankChannels + k - 3;
      channels_[first].form = kFourOperators;
      channels_[first + 3].form = kPairedAway;
    }
  }
  if (rhythm) {
    channels_[6].form = kBassDrum;
    channels_[7].form = kHatAndSnare;
    channels_[8].form = kTomAndCymbal;
  }
  for (int i = 0; i < 36; ++i) refreshOperator(i);
  keysChanged_ = true;
}

void Chip::refreshOperator(int index) {
  Operator& op = operators_[index];
  const int channel = index / 2, bank = channel / kBankChannels, inBank = channel % kBankChannels;
  const uint32_t slot = static_cast<uint32_t>(8 * (inBank / 3) + inBank % 3 + (index & 1) * 3);
  const uint8_t* bankRegisters = registers_[bank];
  // The second channel of a 4-operator pair plays at the first channel's pitch.
  const int source = channels_[channel].form == kPairedAway ? channel - 3 : channel;
  const uint8_t* sourceRegisters = registers_[source / kBankChannels];
  const uint8_t keyRegister = sourceRegisters[kChannelKey + source % kBankChannels];
  op.fnumber = static_cast<uint16_t>(sourceRegisters[kChannelFrequency + source % kBankChannels] |
                                     (keyRegister & 3) << 8);
  op.block = (keyRegister >> 2) & 7;

  const uint8_t flags = bankRegisters[kOperatorFlags + slot];
  op.tremolo = flags & 0x80;
  op.vibrato = flags & 0x40;
  op.doubledMultiple = kDoubledMultiple[flags & 15];
  op.step = phaseStep(op.fnumber, op.block, op.doubledMultiple, 0);

  const bool noteSelect = registers_[0][kKeyboardSplit] & kNoteSelectBit;
  const uint32_t keyCode = 2u * op.block + ((op.fnumber >> (noteSelect ? 8 : 9)) & 1);
  const uint32_t keyScaling = (flags & 0x10) ? keyCode : keyCode >> 2;
  const uint8_t attack = bankRegisters[kOperatorAttack + slot];
  const uint8_t release = bankRegisters[kOperatorRelease + slot];
  const uint8_t releaseRate = envelopeRate(release & 15, keyScaling);
  op.envelope.rate[kAttack] = envelopeRate(attack >> 4, keyScaling);
  op.envelope.rate[kDecay] = envelopeRate(attack & 15, keyScaling);
  op.envelope.rate[kSustain] = (flags & 0x20) ? 0 : releaseRate;
  op.envelope.rate[kRelease] = releaseRate;
  const uint32_t sustain = release >> 4;
  op.envelope.sustainLevel = static_cast<uint16_t>(sustain == 15 ? kSustainLevel15 : 32 * sustain);

  const uint8_t levels = bankRegisters[kOperatorLevels + slot];
  const int keyScaleBase = kKeyScaleBase[op.fnumber >> 6] - 8 * (7 - op.block);
  const int keyScaleShift = kKeyScaleShift[levels >> 6];
  const int keyScale = (keyScaleShift < 0 || keyScaleBase <= 0) ? 0 : keyScaleBase << keyScaleShift;
  op.fixedAttenuation = static_cast<uint16_t>(8 * (levels & 63) + keyScale);

  const uint8_t wave = bankRegisters[kOperatorWave + slot];
  switch (variant_) {
    case Variant::Opl: op.wave = 0; break;
    case Variant::Opl2: op.wave = (registers_[0][kTest] & kWaveSelectEnable) ? wave & 3 : 0; break;
    case Variant::Opl3: op.wave = (registers_[1][kNewMode] & 1) ? wave & 7 : wave & 3; break;
  }
}

void Chip::takeKeys() {
  keysChanged_ = false;
  const bool csm = csmKeyOn_;
  csmKeyOn_ = false;
  if (csm) keysChanged_ = true;  // the CSM key-on lasts this one sample
  const uint8_t rhythm = registers_[0][kRhythm];
  for (int index = 0; index < 2 * channelCount(); ++index) {
    Operator& op = operators_[index];
    const int channel = index / 2;
    const int source = channels_[channel].form == kPairedAway ? channel - 3 : channel;
    bool key = registers_[source / kBankChannels][kChannelKey + source % kBankChannels] & kKeyBit;
    if ((rhythm & kRhythmModeBit) && index >= kFirstDrumOperator && index < kBankOperators)
      key = key || (rhythm & kDrumKeyBits[index - kFirstDrumOperator]);
    if (csm && channel < kBankChannels) key = true;
    if (key == op.keyed) continue;
    op.keyed = key;
    if (key) {
      envelopeKeyOn(&op.envelope);
      op.phase = 0;
    } else {
      envelopeKeyOff(&op.envelope);
    }
  }
}

void Chip::advanceTimer() {
  if (variant_ == Variant::Opl3 || !(registers_[0][kTimerControl] & kTimer1StartBit) || (sample_ & 3)) return;
  if (++timer1_ < 256) return;
  timer1_ = registers_[0][kTimer1];
  if (registers_[0][kKeyboardSplit] & kCsmBit) {
    csmKeyOn_ = true;
    keysChanged_ = true;
  }
}

int32_t Chip::operatorOutput(const Operator& op, uint32_t phase, uint32_t tremolo) const {
  if (op.envelope.level > kEnvelopeAudible) return 0;
  uint32_t attenuation = op.envelope.level + op.fixedAttenuation + (op.tremolo ? tremolo : 0);
  if (attenuation > kEnvelopeSilent) attenuation = kEnvelopeSilent;
  return operatorLevel(kWaveTables[op.wave][phase & 1023], attenuation);
}

int32_t Chip::twoOperatorSample(Channel* channel, int first, uint32_t tremolo) {
  const Operator& modulator = operators_[first];
  const Operator& carrier = operators_[first + 1];
  const int32_t feedback =
      channel->feedbackShift ? (channel->history[0] + channel->history[1]) >> channel->feedbackShift : 0;
  const int32_t modulatorOut = operatorOutput(modulator, phaseIndex(modulator.phase) + feedback, tremolo);
  // The OPL and OPL2 carrier hears the modulator of the sample before; the OPL3's this sample's.
  const int32_t modulation = variant_ == Variant::Opl3 ? modulatorOut : channel->history[0];
  channel->history[1] = channel->history[0];
  channel->history[0] = modulatorOut;
  if (channel->additive)
    return heard(modulation) + heard(operatorOutput(carrier, phaseIndex(carrier.phase), tremolo));
  return heard(operatorOutput(carrier, phaseIndex(carrier.phase) + (modulation >> 1), tremolo));
}

int32_t Chip::fourOperatorSample(Channel* channel, int first, int second, uint32_t tremolo) {
  const Operator* op = &operators_[first];
  const Operator* op3 = &operators_[second];
  const int32_t feedback =
      channel->feedbackShift ? (channel->history[0] + channel->history[1]) >> channel->feedbackShift : 0;
  const int32_t out1 = operatorOutput(op[0], phaseIndex(op[0].phase) + feedback, tremolo);
  channel->history[1] = channel->history[0];
  channel->history[0] = out1;
  const int connection = (channel->additive ? 1 : 0) | (channels_[second / 2].additive ? 2 : 0);
  const auto play = [&](const Operator& o, int32_t input) {
    return operatorOutput(o, phaseIndex(o.phase) + (input >> 1), tremolo);
  };
  switch (connection) {
    case 0: {  // 1 > 2 > 3 > 4
      const int32_t out2 = play(op[1], out1);
      const int32_t out3 = play(op3[0], out2);
      return play(op3[1], out3);
    }
    case 1: {  // 1 + (2 > 3 > 4)
      const int32_t out2 = play(op[1], 0);
      const int32_t out3 = play(op3[0], out2);
      return out1 + play(op3[1], out3);
    }
    case 2: {  // (1 > 2) + (3 > 4)
      const int32_t out2 = play(op[1], out1);
      const int32_t out3 = play(op3[0], 0);
      return out2 + play(op3[1], out3);
    }
    default: {  // 1 + (2 > 3) + 4
      const int32_t out2 = play(op[1], 0);
      return out1 + play(op3[0], out2) + play(op3[1], 0);
    }
  }
}

int32_t Chip::drumSample(const Channel& channel, int index, uint32_t tremolo, uint32_t noise) {
  (void)channel;
  const Operator& hat = operators_[14];
  const Operator& cymbal = operators_[17];
  const uint32_t h = phaseIndex(hat.phase), c = phaseIndex(cymbal.phase);
  // The high hat's and cymbal's phase bits make the metallic square both of them play.
  const uint32_t square = ((((h >> 2) ^ (h >> 7)) | (h >> 3) | ((c >> 5) ^ (c >> 3))) & 1);
  switch (index) {
    case 6: {
      const Operator& modulator = operators_[12];
      const Operator& carrier = operators_[13];
      Channel& bass = channels_[6];
      const int32_t feedback =
          bass.feedbackShift ? (bass.history[0] + bass.history[1]) >> bass.feedbackShift : 0;
      const int32_t modulatorOut = operatorOutput(modulator, phaseIndex(modulator.phase) + feedback, tremolo);
      bass.history[1] = bass.history[0];
      bass.history[0] = modulatorOut;
      // The bass drum's carrier hears this sample's modulator, unless the connection is additive.
      const int32_t modulation = bass.additive ? 0 : modulatorOut >> 1;
      return 2 * heard(operatorOutput(carrier, phaseIndex(carrier.phase) + modulation, tremolo));
    }
    case 7: {
      const uint32_t hatPhase = 512 * square + (noise == square ? 0xD0 : 0x34);
      const uint32_t snarePhase = (256u << ((h >> 8) & 1)) ^ (256 * noise);
      return 2 * (heard(operatorOutput(hat, hatPhase, tremolo)) +
                  heard(operatorOutput(operators_[15], snarePhase, tremolo)));
    }
    default: {
      const Operator& tom = operators_[16];
      return 2 * (heard(operatorOutput(tom, phaseIndex(tom.phase), tremolo)) +
                  heard(operatorOutput(cymbal, 256 + 512 * square, tremolo)));
    }
  }
}

void Chip::generate(int32_t* out, int frames) {
  const int channels = channelCount();
  const int operators = 2 * channels;
  for (int frame = 0; frame < frames; ++frame) {
    if (keysChanged_) takeKeys();
    const uint8_t depths = registers_[0][kRhythm];
    const uint32_t tremolo = tremoloAttenuation(tremoloCounter_, depths & kTremoloDeepBit);
    const int32_t vibrato = vibratoStep(sample_, depths & kVibratoDeepBit);
    const uint32_t counter = sample_ + 1;
    for (int i = 0; i < operators; ++i) {
      Operator& op = operators_[i];
      envelopeClock(&op.envelope, counter);
      op.phase += op.vibrato ? phaseStep(op.fnumber, op.block, op.doubledMultiple, vibrato) : op.step;
    }
    const uint32_t noise = (noise_ >> 22) & 1;
    noise_ = ((noise_ << 1) | (noise ^ ((noise_ >> 8) & 1) ^ ((noise_ >> 7) & 1) ^ (noise_ & 1))) & 0x7FFFFF;

    int32_t a = 0, b = 0;
    for (int c = 0; c < channels; ++c) {
      Channel& channel = channels_[c];
      int32_t value;
      switch (channel.form) {
        case kTwoOperators: value = twoOperatorSample(&channel, 2 * c, tremolo); break;
        case kFourOperators: value = fourOperatorSample(&channel, 2 * c, 2 * c + 6, tremolo); break;
        case kPairedAway: continue;
        default: value = drumSample(channel, c, tremolo, noise); break;
      }
      if (channel.outputs & 1) a += value;
      if (channel.outputs & 2) b += value;
    }
    if (variant_ == Variant::Opl3) {
      *out++ = clamp16(a);
      *out++ = clamp16(b);
    } else {
      *out++ = dacWord(a);
    }
    ++sample_;
    if (++tremoloCounter_ == kTremoloPeriod) tremoloCounter_ = 0;
    advanceTimer();
  }
}

}  // namespace opl
