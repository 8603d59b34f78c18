// The OPM's output as its YM3012 DAC takes it: each side's sum saturated to 16 bits, then sent as
// a floating-point word of a 10-bit mantissa, which keeps 9 bits below the highest significant
// one (counted on -v - 1 for a negative v): the bits below are dropped, moving negative values
// down. One full operator, +-8168, reads +8160 / -8176.
#pragma once
#include <cstdint>

namespace ym2151 {

// `count` sums of the engine into the DAC's values.
void ym3012Output(const int32_t* sums, int16_t* out, int count);

}  // namespace ym2151
