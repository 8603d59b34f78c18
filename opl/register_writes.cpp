// The chip as it comes up, and its register decoding: each write stored in its bank and turned
// into what the operators and channels it touches compute from (increments, rates, attenuations,
// waveforms, forms).
#include <cstring>

#include "fm/envelope_steps.h"
#include "opl/chip.h"
#include "opl/phase.h"
#include "opl/registers.h"

namespace opl {

namespace {

// The key-scale level's base by the F-number's top four bits, 8 units an octave below block 7.
const uint8_t kKeyScaleBase[16] = {0, 24, 32, 37, 40, 43, 45, 47, 48, 50, 51, 52, 53, 54, 55, 56};
// The base's left shift for the KSL bits (7-6): 01 is 3 dB an octave, 10 1.5 dB, 11 6 dB.
const int8_t kKeyScaleShift[4] = {-1, 2, 1, 3};

constexpr uint16_t kSustainLevel15 = 992;

void refreshOperator(Chip* chip, int index) {
  Operator& op = chip->operators[index];
  const int channel = index / 2, bank = channel / kBankChannels, inBank = channel % kBankChannels;
  const uint32_t slot = static_cast<uint32_t>(8 * (inBank / 3) + inBank % 3 + (index & 1) * 3);
  const uint8_t* bankRegisters = chip->registers[bank];
  // The second channel of a 4-operator pair plays at the first channel's pitch.
  const int source = chip->channels[channel].form == kPairedAway ? channel - 3 : channel;
  const uint8_t* sourceRegisters = chip->registers[source / kBankChannels];
  const uint8_t keyRegister = sourceRegisters[kChannelKey + source % kBankChannels];
  op.fnumber = static_cast<uint16_t>(sourceRegisters[kChannelFrequency + source % kBankChannels] |
                                     (keyRegister & 3) << 8);
  op.block = (keyRegister >> 2) & 7;

  const uint8_t flags = bankRegisters[kOperatorFlags + slot];
  op.tremolo = flags & 0x80;
  op.vibrato = flags & 0x40;
  op.doubledMultiple = kDoubledMultiple[flags & 15];
  op.step = phaseStep(op.fnumber, op.block, op.doubledMultiple, 0);

  const bool noteSelect = chip->registers[0][kKeyboardSplit] & kNoteSelectBit;
  const uint32_t keyCode = 2u * op.block + ((op.fnumber >> (noteSelect ? 8 : 9)) & 1);
  const uint32_t keyScaling = (flags & 0x10) ? keyCode : keyCode >> 2;
  const uint8_t attack = bankRegisters[kOperatorAttack + slot];
  const uint8_t release = bankRegisters[kOperatorRelease + slot];
  const uint8_t releaseRate = fm::scaledEnvelopeRate(release & 15, keyScaling);
  op.envelope.rate[kAttack] = fm::scaledEnvelopeRate(attack >> 4, keyScaling);
  op.envelope.rate[kDecay] = fm::scaledEnvelopeRate(attack & 15, keyScaling);
  op.envelope.rate[kSustain] = (flags & 0x20) ? 0 : releaseRate;  // EGT 1 holds the sustain
  op.envelope.rate[kRelease] = releaseRate;
  const uint32_t sustain = release >> 4;
  op.envelope.sustainLevel = static_cast<uint16_t>(sustain == 15 ? kSustainLevel15 : 32 * sustain);

  const uint8_t levels = bankRegisters[kOperatorLevels + slot];
  const int keyScaleBase = kKeyScaleBase[op.fnumber >> 6] - 8 * (7 - op.block);
  const int keyScaleShift = kKeyScaleShift[levels >> 6];
  const int keyScale = (keyScaleShift < 0 || keyScaleBase <= 0) ? 0 : keyScaleBase << keyScaleShift;
  op.fixedAttenuation = static_cast<uint16_t>(8 * (levels & 63) + keyScale);

  const uint8_t wave = bankRegisters[kOperatorWave + slot];
  switch (chip->variant) {
    case Variant::Opl: op.wave = 0; break;
    case Variant::Opl2: op.wave = (chip->registers[0][kTest] & kWaveSelectEnable) ? wave & 3 : 0; break;
    case Variant::Opl3: op.wave = chip->newMode() ? wave & 7 : wave & 3; break;
  }
}

// The channels' connections and forms, then every operator: after a write that reaches them all.
void refreshEverything(Chip* chip) {
  const bool newMode = chip->newMode();
  for (int c = 0; c < kChannels; ++c) {
    Channel& channel = chip->channels[c];
    const uint8_t connection = chip->registers[c / kBankChannels][kChannelConnection + c % kBankChannels];
    const int feedback = (connection >> 1) & 7;
    channel.feedbackShift = static_cast<uint8_t>(feedback ? 10 - feedback : 0);
    channel.additive = connection & 1;
    // Before NEW is set every channel reaches outputs A and B.
    channel.outputs = newMode ? (connection >> 4) & 3 : 3;
    channel.form = kTwoOperators;
  }
  if (newMode) {  // 4-operator pairs are an OPL3-mode feature
    const uint8_t pairs = chip->registers[1][kFourOperator];
    for (int k = 0; k < 6; ++k) {
      if (!((pairs >> k) & 1)) continue;
      const int first = k < 3 ? k : kBankChannels + k - 3;
      chip->channels[first].form = kFourOperators;
      chip->channels[first + 3].form = kPairedAway;
    }
  }
  if (chip->registers[0][kRhythm] & kRhythmModeBit) {
    chip->channels[6].form = kBassDrum;
    chip->channels[7].form = kHatAndSnare;
    chip->channels[8].form = kTomAndCymbal;
  }
  for (int i = 0; i < kOperators; ++i) refreshOperator(chip, i);
  chip->keysChanged = true;
}

void writeChannel(Chip* chip, int bank, uint32_t group, int channel, bool keyChanged) {
  if (group == kChannelConnection) {
    refreshEverything(chip);
    return;
  }
  if (keyChanged) chip->keysChanged = true;
  const int index = bank * kBankChannels + channel;
  refreshOperator(chip, 2 * index);
  refreshOperator(chip, 2 * index + 1);
  if (chip->channels[index].form == kFourOperators) {
    refreshOperator(chip, 2 * index + 6);
    refreshOperator(chip, 2 * index + 7);
  }
}

void writeBank(Chip* chip, int bank, uint32_t reg, uint8_t data) {
  // Setting the flag-reset bit of the timer control leaves its other bits as they were.
  if (bank == 0 && reg == kTimerControl && (data & kFlagResetBit)) return;
  uint8_t& stored = chip->registers[bank][reg];
  const uint8_t previous = stored;
  stored = data;
  if ((reg >= kOperatorFlags && reg < kChannelFrequency) || reg >= kOperatorWave) {
    const int op = slotOperator(reg & 0x1F);
    if (op >= 0) refreshOperator(chip, bank * kBankOperators + op);
    return;
  }
  if (bank == 0) {
    switch (reg) {
      case kTest:
      case kKeyboardSplit:
        refreshEverything(chip);
        return;
      case kRhythm:
        if ((previous ^ data) & kRhythmModeBit) refreshEverything(chip);
        chip->keysChanged = true;
        return;
      case kTimerControl:
        if ((data & ~previous) & kTimer1StartBit) chip->timer1 = chip->registers[0][kTimer1];
        return;
      default:
        break;
    }
  } else if (reg == kFourOperator || reg == kNewMode) {
    refreshEverything(chip);
    return;
  }
  const uint32_t group = reg & 0xF0, channel = reg & 0x0F;
  if ((group == kChannelFrequency || group == kChannelKey || group == kChannelConnection) && channel < kBankChannels)
    writeChannel(chip, bank, group, static_cast<int>(channel), group == kChannelKey && ((previous ^ data) & kKeyBit));
}

}  // namespace

Chip::Chip(Variant chipVariant) : variant(chipVariant) { reset(); }

void Chip::reset() {
  std::memset(registers, 0, sizeof registers);
  std::memset(operators, 0, sizeof operators);
  std::memset(channels, 0, sizeof channels);
  for (Operator& op : operators) {
    op.envelope.level = kEnvelopeSilent;
    op.envelope.stage = kRelease;
  }
  sample = 0;
  tremoloCounter = 0;
  noise = 1;
  timer1 = 0;
  csmKeyOn = false;
  refreshEverything(this);
}

void Chip::write(uint32_t bank, uint32_t reg, uint8_t data) {
  if (bank > 1 || reg > 0xFF) return;
  if (bank == 1) {
    if (variant != Variant::Opl3) return;
    // Until NEW is set, the second bank's writes other than to NEW itself land in the first.
    if (reg != kNewMode && !newMode()) bank = 0;
  }
  writeBank(this, static_cast<int>(bank), reg, data);
}

}  // namespace opl
