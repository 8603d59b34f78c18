// The rate of the frames the module hands to its host, which every chip's output stage
// resamples to.
#pragma once
#include <cstdint>

namespace dsp {

// Output frames a second.
constexpr int32_t kOutputRateHz = 44100;

}  // namespace dsp
