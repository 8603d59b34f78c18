// A complete YM2608 as its users see it: the core, the output stage that turns its native
// samples into frames at the output rate, its ADPCM sample memory and its rhythm kit. Any number
// of chips can exist at once, each with its own clock, output rate and kit; a chip holds no
// global state, opens no file and calls no platform function. The kit reaches it already
// decoded (see rhythm_samples.h for reading one from WAV bytes).
#pragma once
#include <cstdint>

#include "ym2608/mixer.h"
#include "ym2608/rhythm_samples.h"
#include "ym2608/ym2608.h"

namespace ym2608 {

class Ym2608Chip {
 public:
  // Silent, with no sample memory and no kit, until init.
  Ym2608Chip();
  ~Ym2608Chip();
  Ym2608Chip(const Ym2608Chip&) = delete;
  Ym2608Chip& operator=(const Ym2608Chip&) = delete;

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
    return ready_ && core_.clock == clock && outputRate_ == outputRate && interpolate_ == interpolate;
  }

  // Plays on at another clock, keeping output rate, interpolation, volumes, memory and kit, and
  // resets the chip; the resampler is designed anew for the new native rate (this allocates).
  // The same clock changes nothing. False, with the old clock kept, when the chip has not been
  // initialised or the clock is 0.
  bool setClock(uint32_t clock);
  uint32_t clock() const { return core_.clock; }
  // SSG channels kept off each side (bit k: channel k), for a PSG or OPN wired to one side; 0
  // and 0, the YM2608's own mono SSG, after init. Effective from the next mix.
  void setSsgSides(uint8_t mutedLeft, uint8_t mutedRight);
  // The kit the chip plays its rhythm section from (empty when it has none).
  const RhythmKit& kit() const { return kit_; }

  // Back to the reset state: no voice sounds, register 0x29 = 0x1F. Output rate, volumes and
  // kit are kept.
  void reset();
  // Register write, effective before the next mix. 0x000-0x0FF: first bank; 0x100 + r: register
  // r of the second bank.
  void write(uint32_t address, uint32_t data);
  // Adds `frames` stereo frames (left, right pairs) at the output rate to `buffer` and moves the
  // chip's time on by exactly that much. Never clears the buffer.
  void mix(int32_t* buffer, int32_t frames);

  // Section volumes, in half-decibel steps, louder when positive.
  void setFmVolume(int32_t amount);
  void setSsgVolume(int32_t amount);
  void setRhythmTotalVolume(int32_t amount);
  void setRhythmVolume(int32_t instrument, int32_t amount);
  void setAdpcmVolume(int32_t amount);

 private:
  Ym2608 core_{};
  OutputStage output_{};
  RhythmKit kit_{};
  uint8_t* adpcmMemory_ = nullptr;
  int16_t* rhythmRendered_ = nullptr;  // the rhythm's instruments at the native rate, as played
  int32_t ssgAmount_ = 0;
  uint32_t outputRate_ = 0;
  bool interpolate_ = false;
  bool ready_ = false;
};

}  // namespace ym2608
