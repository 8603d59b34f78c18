// An FM chip that is its engine alone, as a sound device (see the header).
#include "fm/fm_device.h"

#include "dsp/level_scale.h"
#include "dsp/saturate.h"

namespace fm {

FmDevice::FmDevice(const FmDeviceRules& rules)
    : rules_(rules),
      device_(dsp::deviceEntries(this, rules.kind)),
      scale_(dsp::kUnityFmVolumeQ14) {
  fmReset(&engine_, rules.chip);
}

FmDevice::~FmDevice() { dsp::deviceOutputFree(&output_); }

// The engine is reset and the volume set to 0 even when the output set-up then fails and false is
// returned.
bool FmDevice::init(uint32_t clock, uint32_t outputRate, bool interpolate, const FmDevice* model) {
  fmReset(&engine_, rules_.chip);
  setVolume(0);
  // Rules are compared by address, so a model built from another record with equal contents shares
  // nothing.
  const dsp::DeviceOutput* shared = model && &model->rules_ == &rules_ ? &model->output_ : nullptr;
  return dsp::deviceOutputInit(&output_, clock, rules_.clockDivider, outputRate, interpolate, shared);
}

void FmDevice::setVolume(int32_t amount) { scale_ = dsp::fmVolumeQ14(amount); }

void FmDevice::generateNative(int16_t* stereo, int count) {
  for (int done = 0; done < count;) {
    // sums_ holds kNativeChunk frames, so a longer request is made in pieces that continue from
    // the same engine state.
    const int run = count - done < dsp::kNativeChunk ? count - done : dsp::kNativeChunk;
    fmGenerate(&engine_, sums_, run);
    rules_.output(sums_, stereo + 2 * done, 2 * run);
    done += run;
  }
}

void FmDevice::resetChip() {
  fmReset(&engine_, rules_.chip);
  dsp::deviceOutputReset(&output_);
}

void FmDevice::writeRegister(uint32_t bank, uint32_t reg, uint8_t data) {
  // Without the limit on reg, register 0x130 of bank 0 would land on register 0x30 of bank 1.
  if (bank >= rules_.banks || reg > 0xFF) return;
  fmWrite(&engine_, bank * 0x100 + reg, data);
}

// The chip's output at the module's FM level and volume.
void FmDevice::renderNative(void* context, int16_t* left, int16_t* right, int count) {
  // native_ is filled without a bounds check, so count must not exceed kNativeChunk.
  FmDevice& chip = *static_cast<FmDevice*>(context);
  chip.generateNative(chip.native_, count);
  // Both factors are Q14, so the product is Q28 and the shift by 28 undoes it: with both at 16384,
  // a value 1000 above silence gives 1000. 64 bits are needed, as 1000 x 2^28 overflows 32.
  const int64_t gain = int64_t{chip.rules_.levelQ14} * chip.scale_;
  for (int i = 0; i < count; ++i) {
    left[i] = dsp::saturate16(((chip.native_[2 * i] - chip.rules_.silence) * gain) >> 28);
    right[i] = dsp::saturate16(((chip.native_[2 * i + 1] - chip.rules_.silence) * gain) >> 28);
  }
}

void FmDevice::mixFrames(int32_t* accumulator, int32_t frames) {
  dsp::deviceOutputMix(&output_, dsp::NativeSource{renderNative, this}, accumulator, frames);
}

}  // namespace fm
