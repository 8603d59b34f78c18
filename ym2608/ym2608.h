// The whole YM2608 core at its native rate: the FM engine, SSG, rhythm and ADPCM-B blocks, the
// prescaler, the register decoding that routes each write, and the digital sum.
#pragma once
#include <cstdint>

#include "ym2608/adpcmb.h"
#include "fm/fm_engine.h"
#include "ym2608/rhythm.h"
#include "ssg/ssg.h"

namespace ym2608 {

struct Ym2608 {
  fm::FmEngine fm;
  ssg::Ssg ssg;
  AdpcmB adpcmb;
  Rhythm rhythm;
  uint32_t clock;         // the OPN-equivalent clock (3993600 Hz on PC-98 boards)
  uint32_t divider;       // clocks per FM sample: 72, 36 or 24 by the prescaler
  int32_t fmScale;        // FM volume, 16384 = unity
};

constexpr uint32_t kDefaultDivider = 72;
constexpr int32_t kUnityFmScale = 16384;

// A chip as it comes up: every register in its reset state, no sample memory, no rhythm kit,
// every section volume 0.
void ym2608PowerOn(Ym2608* chip, uint32_t clock);
// Back to the reset state, keeping the clock, the attached memory and kit, and the volumes.
void ym2608Reset(Ym2608* chip);
// A register write: 0x000-0x0FF first bank, 0x100 + r second bank; effective at the next sample.
void ym2608Write(Ym2608* chip, uint32_t address, uint8_t data);
// FM volume in half-decibel steps, louder when positive: the FM part of the digital sum is
// scaled by trunc(16384 * 10^(amount / 40)) / 16384; above +20 acts as +20, -192 and below mute.
void ym2608SetFmVolume(Ym2608* chip, int32_t amount);
// Native sample rate's clock divider after the prescaler writes so far.
inline uint32_t ym2608Divider(const Ym2608& chip) { return chip.divider; }
// Produces `count` native samples: `digital` gets the saturated 16-bit digital sum (FM,
// ADPCM-B, rhythm), left and right interleaved; `ssg` the raw unipolar mono SSG. An SSG with
// sides (ssg::ssgSetSides) puts its left side into `ssg` and its right side into `ssgRight`.
void ym2608Generate(Ym2608* chip, int32_t* digital, int32_t* ssg, int count,
                    int32_t* ssgRight = nullptr);

}  // namespace ym2608
