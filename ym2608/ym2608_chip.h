// The YM2608 as the module plays it: a sound device (dsp/sound_device.h) built from the FM and
// SSG cores, the rhythm and ADPCM-B blocks, the prescaler and the digital sum, its ADPCM sample
// memory and rhythm kit, and the output stage that turns its native samples into frames at the
// output rate through the board's mix. Any number of chips can exist at once, each with its own
// clock, output rate and kit; a chip holds no global state, opens no file and calls no platform
// function. The kit reaches it already decoded (rhythm_samples.h).
#pragma once
#include <cstdint>

#include "dsp/board_mix.h"
#include "dsp/device_entries.h"
#include "dsp/level_scale.h"
#include "dsp/output_stage.h"
#include "dsp/sound_device.h"
#include "fm/fm_engine.h"
#include "ssg/ssg.h"
#include "ym2608/adpcmb.h"
#include "ym2608/rhythm.h"
#include "ym2608/rhythm_samples.h"

namespace ym2608 {

// Clocks per native sample: 72 after a reset, 36 or 24 by the prescaler.
constexpr uint32_t kDefaultDivider = 72;
constexpr uint32_t kPrescalerDividers[3] = {72, 36, 24};
// The FM volume's scale at unity.
constexpr int32_t kUnityFmScale = dsp::kUnityFmVolumeQ14;

class Ym2608Chip {
 public:
  // Silent, at the PC-98 clock, with no sample memory and no kit, until init.
  Ym2608Chip();
  ~Ym2608Chip();
  Ym2608Chip(const Ym2608Chip&) = delete;
  Ym2608Chip& operator=(const Ym2608Chip&) = delete;

  // The chip as a song drives it: its registers are the OPNA's two banks (bank 1 holds ADPCM-B
  // and FM channels 4 to 6). Its kind is ChipKind::ym2608 whatever part of it a song plays.
  dsp::SoundDevice* device() { return &device_; }

  // clock: the OPN-equivalent clock (3993600 Hz on PC-98 boards); outputRate: frames a second;
  // interpolate: band-limited resampling to the output rate. The chip takes over the samples of
  // `kit` (null or an incomplete kit: the rhythm section stays silent) and leaves `kit` empty.
  // Acquires the 256 KiB ADPCM memory and room for the rhythm's instruments at the native rate
  // (about 300 KiB for the usual kit), resets the chip and sets every volume to 0. A clock or
  // rate of 0 leaves the chip silent. True when the chip plays and its ADPCM memory could be had.
  // With a `model` chip at the same clock, output rate and interpolation, the resampler is
  // copied from it rather than designed anew, which takes far longer.
  bool init(uint32_t clock, uint32_t outputRate, bool interpolate, RhythmKit* kit,
            const Ym2608Chip* model = nullptr);
  // Whether init with this chip as model would copy its resampler.
  bool sharesRates(uint32_t clock, uint32_t outputRate, bool interpolate) const {
    return ready_ && clock_ == clock && outputRate_ == outputRate && interpolate_ == interpolate;
  }

  // Plays on at another clock, keeping output rate, interpolation, volumes, memory and kit, and
  // resets the chip; the resampler is designed anew for the new native rate (this allocates).
  // The same clock changes nothing. False, with the old clock kept, when the chip has not been
  // initialised or the clock is 0.
  bool setClock(uint32_t clock);
  uint32_t clock() const { return clock_; }
  // SSG channels kept off each side (bit k: channel k), for a PSG or OPN wired to one side; 0
  // and 0, the YM2608's own mono SSG, after init. Effective from the next mix.
  void setSsgSides(uint8_t mutedLeft, uint8_t mutedRight);
  // The generator the SSG plays as: the YM2149 type after init (the YM2608's own), or the
  // AY-3-8910's for a song's AY device. Kept across resets; effective from the next mix.
  void setSsgVariant(ssg::Variant variant);
  // The kit the chip plays its rhythm section from (empty when it has none).
  const RhythmKit& kit() const { return kit_; }

  // Section volumes, in half-decibel steps, louder when positive. FM: the FM part of the digital
  // sum is scaled by dsp::fmVolumeQ14(amount) / 16384 (dsp/level_scale.h).
  void setFmVolume(int32_t amount);
  void setSsgVolume(int32_t amount);
  void setRhythmTotalVolume(int32_t amount);
  void setRhythmVolume(int32_t instrument, int32_t amount);
  void setAdpcmVolume(int32_t amount);

  // The core alone at its native rate, without the output stage, as the reference renders hold
  // it: `count` samples of the saturated digital sum (FM, ADPCM-B, rhythm; left and right
  // interleaved) into `digital`, and the raw unipolar mono SSG into `ssg` (for an SSG with
  // sides, its left side there and its right side into `ssgRight`). Writes through device()
  // reach the next of these samples. A chip driven this way is not also mixed.
  void generateNative(int32_t* digital, int32_t* ssg, int count, int32_t* ssgRight = nullptr);
  // The clock divider of the native rate after the prescaler writes so far.
  uint32_t divider() const { return divider_; }
  // The FM core's state, for tests that compare its ways of running.
  const fm::FmEngine& fmEngine() const { return fm_; }

 private:
  template <class Chip>
  friend dsp::SoundDevice dsp::deviceEntries(Chip* chip, dsp::ChipKind kind);
  void resetChip();
  void writeRegister(uint32_t bank, uint32_t reg, uint8_t data);
  void mixFrames(int32_t* accumulator, int32_t frames);
  dsp::NativeRate rate() const { return {clock_, divider_}; }
  static void renderNative(void* chip, int16_t* left, int16_t* right, int count);

  // The core (ym2608_core.cpp): every register in its reset state, the divider the prescaler's
  // reset gives, channels 4-6 off.
  void powerOn(uint32_t clock);
  void resetCore();
  // A register write: 0x000-0x0FF first bank, 0x100 + r second bank; effective at the next
  // native sample.
  void writeCore(uint32_t address, uint8_t data);
  void applyDivider(uint32_t divider);
  void selectPrescaler(uint32_t reg);

  dsp::SoundDevice device_;
  fm::FmEngine fm_;
  ssg::Ssg ssg_;
  AdpcmB adpcmb_;
  Rhythm rhythm_;
  uint32_t clock_;    // the OPN-equivalent clock (3993600 Hz on PC-98 boards)
  uint32_t divider_;  // clocks per native sample: 72, 36 or 24 by the prescaler
  int32_t fmScale_;   // FM volume, kUnityFmScale = unity

  // The output stage and the board's mix that feeds it, a chunk of native samples at a time.
  dsp::OutputStage output_{};
  dsp::BoardCharges charges_{};
  int32_t digital_[2 * dsp::kNativeChunk];
  int32_t ssgLeft_[dsp::kNativeChunk];
  int32_t ssgRight_[dsp::kNativeChunk];

  RhythmKit kit_{};
  uint8_t* adpcmMemory_ = nullptr;
  int16_t* rhythmRendered_ = nullptr;  // the rhythm's instruments at the native rate, as played
  int32_t ssgAmount_ = 0;
  uint32_t outputRate_ = 0;
  bool interpolate_ = false;
  bool ready_ = false;
};

}  // namespace ym2608
