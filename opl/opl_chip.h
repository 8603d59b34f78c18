// An OPL-family chip as the module plays it: a sound device (dsp/sound_device.h) around the
// YM3526, YM3812 or YMF262 at its native rate. The OPL and OPL2 are mono, heard on the sides the
// song's panning leaves on; the OPL3's outputs A and B are its left and right. Each is heard at
// the level every FM chip of the module has (a full-scale carrier as loud as the YM2608's),
// under the module's FM volume. Any number at once; no file access, no global state, nothing
// allocated in a mix.
#pragma once
#include <cstdint>

#include "dsp/device_entries.h"
#include "dsp/device_output.h"
#include "dsp/level_scale.h"
#include "opl/chip.h"

namespace opl {

class OplChip {
 public:
  OplChip();
  ~OplChip();
  OplChip(const OplChip&) = delete;
  OplChip& operator=(const OplChip&) = delete;

  // The chip as a song drives it: bank 0 its registers, bank 1 the OPL3's second set.
  dsp::SoundDevice* device() { return &device_; }

  // clock: the chip's input clock (3579545 Hz for the OPL and OPL2, 14318180 Hz for the OPL3).
  // The chip comes up reset, heard on both sides at volume 0; the output filter is copied from
  // `model` when it has the same clock, divider, output rate and interpolation. False when it
  // cannot play or its filter could not be had.
  bool init(Variant variant, uint32_t clock, uint32_t outputRate, bool interpolate,
            const OplChip* model = nullptr);
  bool sharesRates(Variant variant, uint32_t clock, uint32_t outputRate, bool interpolate) const {
    return core_.variant == variant && dsp::deviceOutputShares(output_, clock, clockDivider(variant), outputRate, interpolate);
  }
  // The sides a board leaves a mono chip off; the OPL3 has its own two.
  void setSides(bool mutedLeft, bool mutedRight);
  // The module's FM volume, in half-decibel steps, louder when positive (as the YM2608's).
  void setFmVolume(int32_t amount);
  // The chip alone at its native rate, as its reference renders hold it: `count` frames of
  // outputsPerFrame(variant) values (the DAC word; the OPL3's outputs A and B). Writes through
  // device() reach the next of them. A chip driven this way is not also mixed.
  void generateNative(int32_t* outputs, int count) { core_.generate(outputs, count); }

 private:
  template <class Chip>
  friend dsp::SoundDevice dsp::deviceEntries(Chip* chip, dsp::ChipKind kind);
  void resetChip();
  void writeRegister(uint32_t bank, uint32_t reg, uint8_t data) { core_.write(bank, reg, data); }
  void mixFrames(int32_t* accumulator, int32_t frames);
  dsp::NativeRate rate() const { return {output_.clock, clockDivider(core_.variant)}; }
  static void renderNative(void* chip, int16_t* left, int16_t* right, int count);

  dsp::SoundDevice device_;
  Chip core_{Variant::Opl2};
  dsp::DeviceOutput output_{};
  int32_t volumeQ14_ = dsp::kUnityFmVolumeQ14;
  bool mutedLeft_ = false, mutedRight_ = false;
  int32_t native_[2 * dsp::kNativeChunk];
};

}  // namespace opl
