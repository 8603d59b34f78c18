// The chip's channels stepped through a call of generate, in runs: a channel's output can only
// change when its counter runs out, so each channel adds its level over whole runs between
// those moments. The registers cannot change within a call.
#include "sn76489/sn76489.h"

#include <algorithm>

#include "sn76489/levels.h"
#include "sn76489/noise.h"

namespace sn76489 {

namespace {

constexpr Divider kResetDivider = {1, 0};

void addLevel(int32_t* out, int count, int32_t level) {
  for (int i = 0; i < count; ++i) out[i] += level;
}

}  // namespace

Sn76489::Sn76489(Variant variant) : variant_(variant) { reset(); }

void Sn76489::reset() {
  resetRegisters(&registers_);
  for (Divider& divider : tone_) divider = kResetDivider;
  noiseDivider_ = kResetDivider;
  shiftRegister_ = variantTraits(variant_).seed;
}

void Sn76489::write(uint32_t bank, uint32_t reg, uint8_t data) {
  if (bank != 0 || reg == kStereoRegister) return;
  if (writePort(&registers_, data)) shiftRegister_ = variantTraits(variant_).seed;
}

void Sn76489::generate(int32_t* out, int frames) {
  if (frames <= 0) return;
  std::fill(out, out + frames, 0);
  const VariantTraits& traits = variantTraits(variant_);
  // The noise first: when tone 3 clocks it, it follows tone 3's divider from where the call
  // finds it.
  addNoise(out, frames, traits);
  for (int channel = 0; channel < kToneChannels; ++channel) addTone(out, frames, channel, traits);
}

void Sn76489::addTone(int32_t* out, int frames, int channel, const VariantTraits& traits) {
  Divider& divider = tone_[channel];
  const Reload reload = toneReload(registers_.tonePeriod[channel], traits);
  const int32_t level = kAttenuationLevels[registers_.attenuation[channel]];
  for (int at = 0; at < frames;) {
    const int run = std::min<int>(divider.count, frames - at);
    if (divider.high && level) addLevel(out + at, run, level);
    at += run;
    divider.count = static_cast<uint16_t>(divider.count - run);
    if (divider.count == 0) runOut(&divider, reload);
  }
}

void Sn76489::addNoise(int32_t* out, int frames, const VariantTraits& traits) {
  const uint8_t control = registers_.noiseControl;
  const bool fromToneThree = noiseRate(control) == kNoiseRateFromToneThree;
  constexpr int kToneThree = kToneChannels - 1;
  // The divider whose full cycles shift the register: the noise channel's own, or a copy of
  // tone 3's that its own walk in addTone moves on the same way.
  Divider clock = fromToneThree ? tone_[kToneThree] : noiseDivider_;
  const Reload reload = fromToneThree ? toneReload(registers_.tonePeriod[kToneThree], traits)
                                      : Reload{noisePeriod(noiseRate(control)), false};
  const bool white = noiseIsWhite(control);
  const int32_t level = kAttenuationLevels[registers_.attenuation[kNoiseChannel]];
  for (int at = 0; at < frames;) {
    const int run = std::min<int>(clock.count, frames - at);
    if ((shiftRegister_ & 1) && level) addLevel(out + at, run, level);
    at += run;
    clock.count = static_cast<uint16_t>(clock.count - run);
    if (clock.count == 0 && runOut(&clock, reload)) shiftRegister_ = shiftNoise(shiftRegister_, white, traits);
  }
  if (!fromToneThree) noiseDivider_ = clock;
}

}  // namespace sn76489
