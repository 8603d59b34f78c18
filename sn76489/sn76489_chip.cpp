// The SN76489 device: set-up, the entries a song drives and the board's mix of its output.
#include "sn76489/sn76489_chip.h"

#include <climits>

#include "dsp/level_scale.h"
#include "sn76489/levels.h"

namespace sn76489 {

namespace {

// The SSG's raw level of one channel at level 15, which one channel at attenuation 0 is heard
// as: the chip's levels are scaled by 10921 / 8191 (4/3 to within a part in 30,000), in 1/65536.
constexpr int32_t kSsgFullLevel = 10921;
constexpr int32_t kUnityGainQ16 = int32_t((int64_t{kSsgFullLevel} << 16) / kFullLevel + 1);
// The largest gain: four channels at full level (32764) times it, over 65536, stay within 31 bits.
constexpr int32_t kMostGainQ16 = INT32_MAX;

}  // namespace

Sn76489Chip::Sn76489Chip() : device_(dsp::deviceEntries(this, dsp::ChipKind::sn76489)), gainQ16_(kUnityGainQ16) {}

Sn76489Chip::~Sn76489Chip() { dsp::deviceOutputFree(&output_); }

bool Sn76489Chip::init(uint32_t clock, uint32_t outputRate, bool interpolate, Variant variant,
                       const Sn76489Chip* model) {
  core_ = Sn76489(variant);
  charges_ = dsp::BoardCharges{};
  setVolume(0);
  setSides(false, false);
  return dsp::deviceOutputInit(&output_, clock, kClockDivider, outputRate, interpolate,
                               model ? &model->output_ : nullptr);
}

void Sn76489Chip::setSides(bool mutedLeft, bool mutedRight) {
  mutedLeft_ = mutedLeft;
  mutedRight_ = mutedRight;
}

void Sn76489Chip::setVolume(int32_t amount) {
  // The capacitor's charge follows the level, so that the DC the chip carries does not step.
  dsp::boardScaleCharges(&charges_, int64_t(amount) - volumeAmount_);
  volumeAmount_ = amount;
  gainQ16_ = dsp::scaleLevelByAmount(kUnityGainQ16, amount, kMostGainQ16);
}

void Sn76489Chip::resetChip() {
  core_.reset();
  charges_ = dsp::BoardCharges{};
  dsp::deviceOutputReset(&output_);
}

void Sn76489Chip::writeRegister(uint32_t bank, uint32_t reg, uint8_t data) { core_.write(bank, reg, data); }

// The chip's samples at the SSG's scale, on each side it is heard, through the capacitor.
void Sn76489Chip::renderNative(void* context, int16_t* left, int16_t* right, int count) {
  Sn76489Chip& chip = *static_cast<Sn76489Chip*>(context);
  chip.core_.generate(chip.native_, count);
  for (int i = 0; i < count; ++i) {
    const int32_t level = int32_t((int64_t{chip.native_[i]} * chip.gainQ16_) >> 16);
    chip.left_[i] = chip.mutedLeft_ ? 0 : level;
    chip.right_[i] = chip.mutedRight_ ? 0 : level;
  }
  const bool sides = chip.mutedLeft_ || chip.mutedRight_;
  dsp::boardMix(&chip.charges_, chip.silence_, chip.left_, sides ? chip.right_ : nullptr, count, left, right);
}

void Sn76489Chip::mixFrames(int32_t* accumulator, int32_t frames) {
  dsp::deviceOutputMix(&output_, dsp::NativeSource{renderNative, this}, accumulator, frames);
}

}  // namespace sn76489
