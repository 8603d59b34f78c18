// Level scaling by a volume amount in half-decibel steps (louder when positive), computed with
// the portable exponential so that every target scales alike: the SSG's output levels and every
// FM chip's volume.
#pragma once
#include <cstdint>

namespace dsp {

// trunc(level * 10^(amount / 40)) for a level >= 0, no larger than `ceiling` (a boost that
// would exceed it saturates there). Amount 0 returns the level unchanged.
int32_t scaleLevelByAmount(int32_t level, int32_t amount, int32_t ceiling);

// The scale, in 1/16384, of the module's FM volume `amount` on every FM chip:
// trunc(16384 * 10^(amount / 40)); above +20 acts as +20, -192 and below mute.
constexpr int32_t kUnityFmVolumeQ14 = 16384;
int32_t fmVolumeQ14(int32_t amount);

}  // namespace dsp
