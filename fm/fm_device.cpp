// An FM chip that is its engine alone, as a sound device (see the header).
#include "fm/fm_device.h"

#include "dsp/level_scale.h"
#include "dsp/saturate.h"

namespace fm {

namespace {

FmDevice& chipOf(dsp::SoundDevice* device) { return *static_cast<FmDevice*>(device->self); }

}  // namespace

FmDevice::FmDevice(const FmDeviceRules& rules)
    : rules_(rules),
      device_{resetEntry, writeEntry, mixEntry, nativeRateEntry, rules.kind, this},
      scale_(dsp::kUnityFmVolumeQ14) {
  fmReset(&engine_, rules.chip);
}

FmDevice::~FmDevice() { dsp::deviceOutputFree(&output_); }

bool FmDevice::init(uint32_t clock, uint32_t outputRate, bool interpolate, const FmDevice* model) {
  fmReset(&engine_, rules_.chip);
  setVolume(0);
  const dsp::DeviceOutput* shared = model && &model->rules_ == &rules_ ? &model->output_ : nullptr;
  return dsp::deviceOutputInit(&output_, clock, rules_.clockDivider, outputRate, interpolate, shared);
}

void FmDevice::setVolume(int32_t amount) { scale_ = dsp::fmVolumeQ14(amount); }

void FmDevice::generateNative(int16_t* stereo, int count) {
  for (int done = 0; done < count;) {
    const int run = count - done < dsp::kNativeChunk ? count - done : dsp::kNativeChunk;
    fmGenerate(&engine_, sums_, run);
    rules_.output(sums_, stereo + 2 * done, 2 * run);
    done += run;
  }
}

void FmDevice::resetEntry(dsp::SoundDevice* device) {
  FmDevice& chip = chipOf(device);
  fmReset(&chip.engine_, chip.rules_.chip);
  dsp::deviceOutputReset(&chip.output_);
}

void FmDevice::writeEntry(dsp::SoundDevice* device, uint32_t bank, uint32_t reg, uint8_t data) {
  FmDevice& chip = chipOf(device);
  if (bank >= chip.rules_.banks || reg > 0xFF) return;
  fmWrite(&chip.engine_, bank * 0x100 + reg, data);
}

// The chip's output at the module's FM level and volume.
void FmDevice::renderNative(void* context, int16_t* left, int16_t* right, int count) {
  FmDevice& chip = *static_cast<FmDevice*>(context);
  chip.generateNative(chip.native_, count);
  const int64_t gain = int64_t{chip.rules_.levelQ14} * chip.scale_;
  for (int i = 0; i < count; ++i) {
    left[i] = dsp::saturate16(((chip.native_[2 * i] - chip.rules_.silence) * gain) >> 28);
    right[i] = dsp::saturate16(((chip.native_[2 * i + 1] - chip.rules_.silence) * gain) >> 28);
  }
}

void FmDevice::mixEntry(dsp::SoundDevice* device, int32_t* accumulator, int32_t frames) {
  FmDevice& chip = chipOf(device);
  dsp::deviceOutputMix(&chip.output_, dsp::NativeSource{renderNative, &chip}, accumulator, frames);
}

dsp::NativeRate FmDevice::nativeRateEntry(const dsp::SoundDevice* device) {
  const FmDevice& chip = *static_cast<const FmDevice*>(device->self);
  return {chip.output_.clock, chip.rules_.clockDivider};
}

}  // namespace fm
