// Key sampling and timer 1.
#include "opl/keys.h"

#include "opl/registers.h"

namespace opl {

namespace {

constexpr uint32_t kTimerSamples = 4;
constexpr uint32_t kTimerOverflow = 256;

bool csmCanKey(const Chip& chip) {
  return chip.variant != Variant::Opl3 && (chip.registers[0][kTimerControl] & kTimer1StartBit) &&
         (chip.registers[0][kKeyboardSplit] & kCsmBit);
}

}  // namespace

bool takeKeys(Chip* chip) {
  chip->keysChanged = false;
  const bool csm = chip->csmKeyOn;
  chip->csmKeyOn = false;
  if (csm) chip->keysChanged = true;  // the keys are taken again once the key-on's sample is made
  const uint8_t rhythm = chip->registers[0][kRhythm];
  for (int index = 0; index < 2 * chip->channelCount(); ++index) {
    Operator& op = chip->operators[index];
    const int channel = index / 2;
    // The second channel of a 4-operator pair is keyed by the first.
    const int source = chip->channels[channel].form == kPairedAway ? channel - 3 : channel;
    bool key = chip->registers[source / kBankChannels][kChannelKey + source % kBankChannels] & kKeyBit;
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
  return csm;
}

void advanceTimer(Chip* chip, int samples) {
  if (chip->variant == Variant::Opl3 || !(chip->registers[0][kTimerControl] & kTimer1StartBit)) return;
  // The timer steps each time the sample count (already advanced) reaches a multiple of 4.
  const uint32_t start = chip->sample - static_cast<uint32_t>(samples);
  uint32_t steps = (start % kTimerSamples + static_cast<uint32_t>(samples)) / kTimerSamples;
  while (steps-- > 0) {
    if (++chip->timer1 < kTimerOverflow) continue;
    chip->timer1 = chip->registers[0][kTimer1];
    if (chip->registers[0][kKeyboardSplit] & kCsmBit) {
      chip->csmKeyOn = true;
      chip->keysChanged = true;
    }
  }
}

int samplesToCsmKeyOn(const Chip& chip) {
  if (!csmCanKey(chip)) return 0;
  const uint32_t toFirstStep = kTimerSamples - chip.sample % kTimerSamples;
  return static_cast<int>(toFirstStep + kTimerSamples * (kTimerOverflow - 1 - chip.timer1));
}

}  // namespace opl
