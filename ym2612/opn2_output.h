// The OPN2's output: the six channel slots (the engine's sum of a side carries their ladder
// values, fm/fm_chip_output.h) averaged, trunc(sum x 128 x 64 / (6 x 65)), the 64/65 making up
// for the ladder's widening of the range. Silence reads +504; one full carrier swings from
// -5020 to +5860, 5440 about +420.
#pragma once
#include <cstdint>

namespace ym2612 {

constexpr int32_t kSilence = 504;
// `count` sums of the engine into the output's values.
void opn2Output(const int32_t* sums, int16_t* out, int count);

}  // namespace ym2612
