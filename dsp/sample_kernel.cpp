// Sample interpolation kernel (see the header): the built-in kernel of a sample at or below the
// native rate, or one designed for its ratio.
#include "dsp/sample_kernel.h"

#include "dsp/built_in_filters.h"

namespace dsp {

void buildSampleKernel(SampleKernel* kernel, double sourceRate, double targetRate) {
  const double ratio = sourceRate > targetRate && targetRate > 0 ? sourceRate / targetRate : 1;
  if (ratio == 1) {
    *kernel = kBuiltInSampleKernel;
  } else {
    designSampleKernel(kernel, ratio);
  }
}

int32_t sampleKernelAt(const SampleKernel& kernel, const int16_t* samples, uint32_t length,
                       uint32_t index, uint32_t phase) {
  const int32_t taps = kernel.taps, before = sampleKernelTapsBefore(kernel);
  if (index >= static_cast<uint32_t>(before) && index + (taps - before) <= length)
    return sampleKernelInside(kernel, samples + index - before, phase);
  const int16_t* coefficients = kernel.coefficients[phase];
  int32_t sum = 0;
  for (int tap = 0; tap < taps; ++tap) {
    int64_t at = static_cast<int64_t>(index) + tap - before;
    if (at >= 0 && at < static_cast<int64_t>(length)) sum += coefficients[tap] * samples[at];
  }
  return sampleKernelRounded(sum);
}

}  // namespace dsp
