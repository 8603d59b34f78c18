// The SN76489 as the module plays it: a sound device (dsp/sound_device.h) around the chip at its
// native rate. Its one mono output goes through the board's coupling capacitor, as the SSG's
// does, at the SSG's level (one channel at attenuation 0 swings as far as one SSG channel at
// level 15), to the sides the song's panning leaves on, and on to the output rate. Any number
// at once; no file access, no global state, nothing allocated in a mix.
#pragma once
#include <cstdint>

#include "dsp/board_mix.h"
#include "dsp/device_entries.h"
#include "dsp/device_output.h"
#include "sn76489/sn76489.h"

namespace sn76489 {

class Sn76489Chip {
 public:
  Sn76489Chip();
  ~Sn76489Chip();
  Sn76489Chip(const Sn76489Chip&) = delete;
  Sn76489Chip& operator=(const Sn76489Chip&) = delete;

  // The chip as a song drives it: every byte of its write port as a first-bank write.
  dsp::SoundDevice* device() { return &device_; }

  // clock: the chip's input clock (3579545 Hz on most machines); the native rate is clock / 16.
  // The chip comes up reset, heard on both sides at volume 0. With a `model` at the same clock,
  // output rate and interpolation, the output filter is copied from it. False when it cannot
  // play (a clock or rate of 0) or its filter could not be had.
  bool init(uint32_t clock, uint32_t outputRate, bool interpolate, Variant variant,
            const Sn76489Chip* model = nullptr);
  bool sharesRates(uint32_t clock, uint32_t outputRate, bool interpolate) const {
    return dsp::deviceOutputShares(output_, clock, kClockDivider, outputRate, interpolate);
  }
  // The sides a board leaves the chip off, effective from the next mix.
  void setSides(bool mutedLeft, bool mutedRight);
  // The module's SSG volume, in half-decibel steps, louder when positive.
  void setVolume(int32_t amount);
  // The chip alone at its native rate, before the board: `count` samples of its unipolar mono
  // sum (Sn76489::generate). Writes through device() reach the next of them. A chip driven this
  // way is not also mixed.
  void generateNative(int32_t* samples, int count) { core_.generate(samples, count); }

 private:
  // The device's entries (dsp/device_entries.h).
  template <class Chip>
  friend dsp::SoundDevice dsp::deviceEntries(Chip* chip, dsp::ChipKind kind);
  void resetChip();
  void writeRegister(uint32_t bank, uint32_t reg, uint8_t data);
  void mixFrames(int32_t* accumulator, int32_t frames);
  dsp::NativeRate rate() const { return {output_.clock, kClockDivider}; }
  static void renderNative(void* chip, int16_t* left, int16_t* right, int count);

  dsp::SoundDevice device_;
  Sn76489 core_{Variant::kSegaIntegrated};
  dsp::DeviceOutput output_{};
  dsp::BoardCharges charges_{};
  int32_t gainQ16_;  // the chip's levels to the SSG's scale, with the volume
  int32_t volumeAmount_ = 0;
  bool mutedLeft_ = false, mutedRight_ = false;
  int32_t native_[dsp::kNativeChunk];
  int32_t left_[dsp::kNativeChunk];
  int32_t right_[dsp::kNativeChunk];
  int32_t silence_[2 * dsp::kNativeChunk] = {};  // the board's digital sum: the chip has none
};

}  // namespace sn76489
