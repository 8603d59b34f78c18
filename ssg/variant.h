// The two generators the SSG core plays: the YM2149 type (the YM2149 and the SSG of every OPN and
// OPNA) and the AY-3-8910 that it copies. They share tone, noise, mixer and envelope shapes; what
// sets them apart is the envelope's steps per ramp and the DAC those steps and the fixed volumes
// play through.
#pragma once
#include <cstdint>

namespace ssg {

enum class Variant : uint8_t {
  kYm2149,   // 32 steps a ramp on a 32-level DAC
  kAy38910,  // 16 steps a ramp, each twice as long, on a 16-level DAC (also the AY-3-8912, 8913)
};

// The most levels a variant's DAC has.
constexpr int kMostSsgLevels = 32;

// Measured amplitudes of the YM2149-type 32-step DAC, level 0 silent.
constexpr int32_t kYm2149Amplitudes[32] = {
    0,    32,   78,   141,  178,  222,   262,   306,   369,  441,  509,
    585,  701,  836,  965,  1112, 1334,  1595,  1853,  2146, 2576, 3081,
    3576, 4135, 5000, 6006, 7023, 8155,  9963,  11976, 14132, 16382};

// The AY-3-8910's 16-level DAC: a published measurement of one chip (normalised to level 15),
// scaled so that level 15 is the YM2149's top level, and a channel at volume 15 sounds as loud
// on both. We take it rather than the datasheet's nominal law of 3 dB a step (2^(-(15 - v) / 2)),
// as the measured chips depart from that law, most in the lower half, and this table is what one
// of them does; it stays uncertain, being a single chip. Each entry is round(16382 x measured):
//   v:        1      2      3      4      5      6      7      8
//   measured: 0.0100 0.0145 0.0211 0.0307 0.0455 0.0645 0.1074 0.1266
//   v:        9      10     11     12     13     14     15
//   measured: 0.2050 0.2922 0.3728 0.4925 0.6353 0.8056 1.0000
constexpr int32_t kAy38910Amplitudes[16] = {0,    164,  238,  346,  503,   745,   1057,  1759,
                                            2074, 3358, 4787, 6107, 8068, 10407, 13197, 16382};

struct VariantTraits {
  // Levels of the DAC, and steps of an envelope ramp, which walks every one of them.
  uint8_t levels;
  // Envelope periods per envelope step: a ramp lasts levels x periodsPerStep periods, the same
  // 32 periods on both.
  uint8_t periodsPerStep;
  // DAC levels per step of a fixed volume: volume v (1-15) plays level (v + 1) x this - 1, so
  // the YM2149's fixed volumes take its odd levels 2v + 1 and the AY's its levels v.
  uint8_t levelsPerVolume;
  const int32_t* amplitudes;  // `levels` entries
};

constexpr VariantTraits kVariantTraits[] = {
    {32, 1, 2, kYm2149Amplitudes},   // kYm2149
    {16, 2, 1, kAy38910Amplitudes},  // kAy38910
};

// A value outside the enum reads as the YM2149 type rather than past the table.
constexpr const VariantTraits& variantTraits(Variant variant) {
  return kVariantTraits[variant == Variant::kAy38910 ? 1 : 0];
}

}  // namespace ssg
