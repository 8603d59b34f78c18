// The module's FM volume, which every FM chip's output takes alike: amounts in half-decibel
// steps (louder when positive) as a scale in 1/16384, trunc(16384 * 10^(amount / 40)); above +20
// acts as +20, -192 and below mute.
#pragma once
#include <cstdint>

namespace fm {

constexpr int32_t kUnityFmScale = 16384;
int32_t fmVolumeScale(int32_t amount);

}  // namespace fm
