// An FM chip that is its FM engine alone (the OPN2, the OPM) as the module plays it: a sound
// device (dsp/sound_device.h) around the engine at clock / divider, its output stage that turns
// the engine's sums into the 16-bit values the chip puts out, and the output at the module's FM
// level and volume on to the output rate. What differs between such chips is a record of rules;
// the chip folders hold theirs. Any number at once; nothing allocated in a mix.
#pragma once
#include <cstdint>

#include "dsp/device_entries.h"
#include "dsp/device_output.h"
#include "dsp/sound_device.h"
#include "fm/fm_engine.h"

namespace fm {

struct FmDeviceRules {
  FmChip chip;
  dsp::ChipKind kind;
  uint32_t clockDivider;  // input clocks per native sample
  uint32_t banks;         // register banks the chip has
  // The engine's sums (`count` of them, both sides) as the chip's output holds them.
  void (*output)(const int32_t* sums, int16_t* out, int count);
  // The module's level: the output less its value in silence, times levelQ14 / 16384, gives one
  // full-scale carrier the YM2608's level.
  int32_t silence;
  int32_t levelQ14;
};

class FmDevice {
 public:
  explicit FmDevice(const FmDeviceRules& rules);
  ~FmDevice();
  FmDevice(const FmDevice&) = delete;
  FmDevice& operator=(const FmDevice&) = delete;

  // The chip as a song drives it: register `reg` of bank `bank`.
  dsp::SoundDevice* device() { return &device_; }
  // clock: the chip's input clock. The chip comes up reset at volume 0. With a `model` of the
  // same rules at the same clock, output rate and interpolation the filter is copied from it.
  // False when it cannot play (a clock or rate of 0) or its filter could not be had.
  bool init(uint32_t clock, uint32_t outputRate, bool interpolate, const FmDevice* model);
  bool sharesRates(uint32_t clock, uint32_t outputRate, bool interpolate) const {
    return dsp::deviceOutputShares(output_, clock, rules_.clockDivider, outputRate, interpolate);
  }
  // The module's FM volume (dsp/level_scale.h), effective from the next mix.
  void setVolume(int32_t amount);
  // The chip alone at its native rate, as its output holds it (left, right): `count` frames.
  // Writes through device() reach the next of them. A chip driven this way is not also mixed.
  void generateNative(int16_t* stereo, int count);
  const FmEngine& engine() const { return engine_; }

 private:
  template <class Chip>
  friend dsp::SoundDevice dsp::deviceEntries(Chip* chip, dsp::ChipKind kind);
  void resetChip();
  void writeRegister(uint32_t bank, uint32_t reg, uint8_t data);
  void mixFrames(int32_t* accumulator, int32_t frames);
  dsp::NativeRate rate() const { return {output_.clock, rules_.clockDivider}; }
  static void renderNative(void* chip, int16_t* left, int16_t* right, int count);

  const FmDeviceRules& rules_;
  dsp::SoundDevice device_;
  FmEngine engine_;
  dsp::DeviceOutput output_{};
  int32_t scale_;  // the FM volume, dsp::kUnityFmVolumeQ14 = unity
  int32_t sums_[2 * dsp::kNativeChunk];
  int16_t native_[2 * dsp::kNativeChunk];
};

}  // namespace fm
