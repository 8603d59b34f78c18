// The OPL-family device: set-up, its entries and its outputs as the device's sides.
#include "opl/opl_chip.h"

#include "dsp/level_scale.h"
#include "dsp/native_sides.h"

namespace opl {

namespace {

// One full-scale carrier (a sine, its modulator silent) peaks at +4080 / -4088 on the OPL and
// OPL2's DAC word, as loud as the YM2608's +-4084, and at +-8168 on each of the OPL3's outputs:
// the OPL3 is heard at half its scale, in 1/32768.
constexpr int32_t levelQ15(Variant variant) { return variant == Variant::Opl3 ? 16384 : 32768; }

constexpr dsp::ChipKind kindOf(Variant variant) {
  return variant == Variant::Opl ? dsp::ChipKind::ym3526
                                 : variant == Variant::Opl2 ? dsp::ChipKind::ym3812 : dsp::ChipKind::ymf262;
}

}  // namespace

OplChip::OplChip() : device_(dsp::deviceEntries(this, dsp::ChipKind::ym3812)) {}

OplChip::~OplChip() { dsp::deviceOutputFree(&output_); }

bool OplChip::init(Variant variant, uint32_t clock, uint32_t outputRate, bool interpolate, const OplChip* model) {
  core_ = Chip(variant);
  device_.kind = kindOf(variant);
  setFmVolume(0);
  setSides(false, false);
  return dsp::deviceOutputInit(&output_, clock, clockDivider(variant), outputRate, interpolate,
                               model ? &model->output_ : nullptr);
}

void OplChip::setSides(bool mutedLeft, bool mutedRight) {
  mutedLeft_ = mutedLeft;
  mutedRight_ = mutedRight;
}

void OplChip::setFmVolume(int32_t amount) { volumeQ14_ = dsp::fmVolumeQ14(amount); }

void OplChip::resetChip() {
  core_.reset();
  dsp::deviceOutputReset(&output_);
}

void OplChip::renderNative(void* context, int16_t* left, int16_t* right, int count) {
  OplChip& chip = *static_cast<OplChip*>(context);
  const Variant variant = chip.core_.variant;
  chip.core_.generate(chip.native_, count);
  const int64_t gain = dsp::chipGain(levelQ15(variant), chip.volumeQ14_);
  if (outputsPerFrame(variant) == 2)
    dsp::stereoToSides(chip.native_, count, gain, left, right);
  else
    dsp::monoToSides(chip.native_, count, gain, chip.mutedLeft_, chip.mutedRight_, left, right);
}

void OplChip::mixFrames(int32_t* accumulator, int32_t frames) {
  dsp::deviceOutputMix(&output_, dsp::NativeSource{renderNative, this}, accumulator, frames);
}

}  // namespace opl
