// The model's operator outputs and channel values: the log-sine and exponent path of a sine
// operator, the OPM's noise value, the algorithms' connections, and the carriers summed as
// each chip sums them.
#pragma once
#include <cstdint>

namespace fm_model {

// The 14-bit signed output (-8168..8168) for a 10-bit phase and a 10-bit attenuation.
int32_t sineOutput(uint32_t phase, uint32_t attenuation);
// The OPM's noise value: 2 x (1023 - attenuation), negative while the noise bit is 1.
int32_t noiseOutput(bool noiseBit, uint32_t attenuation);

// Which operators' outputs feed each operator (bit j: op j + 1; op1 takes its feedback
// instead), and which are heard, by algorithm.
struct Algorithm {
  uint8_t modulators[4];
  uint8_t carriers;
};
extern const Algorithm kAlgorithms[8];

// How a chip sums a channel's carriers: each output shifted right, added in the order op4, op1,
// op2, op3, the running sum clamped after each addition.
struct CarrierSum {
  int shift;
  int32_t low, high;
};
int32_t sumCarriers(const CarrierSum& rule, uint8_t carriers, const int32_t outputs[4]);

}  // namespace fm_model
