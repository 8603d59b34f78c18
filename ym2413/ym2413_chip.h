// The YM2413 as the module plays it: a sound device (dsp/sound_device.h) around the chip at its
// native rate, clock / 72. Its melody and rhythm outputs are summed into one mono signal, heard
// on the sides the song's panning leaves on, at the level every FM chip of the module has (a
// full-scale carrier as loud as the YM2608's), under the module's FM volume. Any number at once;
// no file access, no global state, nothing allocated in a mix.
#pragma once
#include <cstdint>

#include "dsp/device_entries.h"
#include "dsp/device_output.h"
#include "ym2413/ym2413.h"

namespace ym2413 {

class Ym2413Chip {
 public:
  Ym2413Chip();
  ~Ym2413Chip();
  Ym2413Chip(const Ym2413Chip&) = delete;
  Ym2413Chip& operator=(const Ym2413Chip&) = delete;

  // The chip as a song drives it: its registers 0x00-0x38 in the first bank.
  dsp::SoundDevice* device() { return &device_; }

  // clock: the chip's input clock (3579545 Hz on the MSX). The chip comes up reset, heard on
  // both sides at volume 0; the output filter is copied from `model` when it has the same clock,
  // output rate and interpolation. False when it cannot play or its filter could not be had.
  bool init(uint32_t clock, uint32_t outputRate, bool interpolate, const Ym2413Chip* model = nullptr);
  bool sharesRates(uint32_t clock, uint32_t outputRate, bool interpolate) const {
    return dsp::deviceOutputShares(output_, clock, kClockDivider, outputRate, interpolate);
  }
  void setSides(bool mutedLeft, bool mutedRight);
  // The module's FM volume, in half-decibel steps, louder when positive (as the YM2608's).
  void setFmVolume(int32_t amount);
  // The chip alone at its native rate, as its reference renders hold it: `count` frames of the
  // melody and rhythm outputs (kOutputsPerFrame values each). Writes through device() reach the
  // next of them. A chip driven this way is not also mixed.
  void generateNative(int32_t* outputs, int count) { core_.generate(outputs, count); }

 private:
  template <class Chip>
  friend dsp::SoundDevice dsp::deviceEntries(Chip* chip, dsp::ChipKind kind);
  void resetChip();
  void writeRegister(uint32_t bank, uint32_t reg, uint8_t data) { core_.write(bank, reg, data); }
  void mixFrames(int32_t* accumulator, int32_t frames);
  dsp::NativeRate rate() const { return {output_.clock, kClockDivider}; }
  static void renderNative(void* chip, int16_t* left, int16_t* right, int count);

  dsp::SoundDevice device_;
  Ym2413 core_;
  dsp::DeviceOutput output_{};
  int64_t gain_;
  bool mutedLeft_ = false, mutedRight_ = false;
  int32_t native_[kOutputsPerFrame * dsp::kNativeChunk];
  int32_t mono_[dsp::kNativeChunk];
};

}  // namespace ym2413
