// The YM2413 device: set-up, its entries and the mix of its two outputs into the device's sides.
#include "ym2413/ym2413_chip.h"

#include "dsp/level_scale.h"
#include "dsp/native_sides.h"

namespace ym2413 {

namespace {

// One full-scale carrier (a sine at the loudest volume, its modulator silent) peaks at +3626 /
// -3640 on the melody output; the YM2608's peaks at +-4084, so the chip is heard at 4084 / 3633
// of its own scale, in 1/32768.
constexpr int32_t kLevelQ15 = 36837;

}  // namespace

Ym2413Chip::Ym2413Chip()
    : device_(dsp::deviceEntries(this, dsp::ChipKind::ym2413)), gain_(dsp::chipGain(kLevelQ15, dsp::kUnityFmVolumeQ14)) {}

Ym2413Chip::~Ym2413Chip() { dsp::deviceOutputFree(&output_); }

bool Ym2413Chip::init(uint32_t clock, uint32_t outputRate, bool interpolate, const Ym2413Chip* model) {
  core_.reset();
  setFmVolume(0);
  setSides(false, false);
  return dsp::deviceOutputInit(&output_, clock, kClockDivider, outputRate, interpolate,
                               model ? &model->output_ : nullptr);
}

void Ym2413Chip::setSides(bool mutedLeft, bool mutedRight) {
  mutedLeft_ = mutedLeft;
  mutedRight_ = mutedRight;
}

void Ym2413Chip::setFmVolume(int32_t amount) { gain_ = dsp::chipGain(kLevelQ15, dsp::fmVolumeQ14(amount)); }

void Ym2413Chip::resetChip() {
  core_.reset();
  dsp::deviceOutputReset(&output_);
}

void Ym2413Chip::renderNative(void* context, int16_t* left, int16_t* right, int count) {
  Ym2413Chip& chip = *static_cast<Ym2413Chip*>(context);
  chip.core_.generate(chip.native_, count);
  for (int i = 0; i < count; ++i) chip.mono_[i] = chip.native_[2 * i] + chip.native_[2 * i + 1];
  dsp::monoToSides(chip.mono_, count, chip.gain_, chip.mutedLeft_, chip.mutedRight_, left, right);
}

void Ym2413Chip::mixFrames(int32_t* accumulator, int32_t frames) {
  dsp::deviceOutputMix(&output_, dsp::NativeSource{renderNative, this}, accumulator, frames);
}

}  // namespace ym2413
