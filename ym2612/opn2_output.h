// The OPN2's output: the six channel slots (the engine's sum of a side carries their ladder
// values, fm/fm_chip_output.h) averaged, trunc(sum x 128 x 64 / (6 x 65)), the 64/65 making up
// for the ladder's widening of the range. Silence reads +504; one full carrier swings from
// -5020 to +5860, 5440 about +420.
#pragma once
#include <cstdint>

namespace ym2612 {

constexpr int32_t kSilence = 504;
constexpr int32_t kFullCarrierSwing = 5440;
int16_t opn2Output(int32_t sum);

}  // namespace ym2612
