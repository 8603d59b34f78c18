// The attenuator: 2 dB per step from full level, step 15 silent. One channel at attenuation 0
// swings 0 to kFullLevel, so that all four channels at full level sum to 32,764 and fit 16 bits.
#pragma once
#include <cstdint>

namespace sn76489 {

constexpr int32_t kFullLevel = 8191;

// round(kFullLevel * 10^(-2k / 20)) for k = 0..14, then silence.
constexpr int32_t kAttenuationLevels[16] = {8191, 6506, 5168, 4105, 3261, 2590, 2057, 1634,
                                            1298, 1031, 819,  651,  517,  411,  326,  0};

}  // namespace sn76489
