// Fuzz target: the rhythm sample-file reader on arbitrary WAV bytes, handed over in a block of
// exactly their size. Checked for every accepted sample: it is no longer than the bytes could
// hold and under the reader's limit, and every sample it claims can be read.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "ym2608/rhythm_samples.h"

using namespace ym2608;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<uint8_t[]> bytes(new uint8_t[size ? size : 1]);
  if (size) std::memcpy(bytes.get(), data, size);
  dsp::MonoSamples sample;
  std::memset(&sample, 0, sizeof sample);
  if (!dsp::parseMonoWav(bytes.get(), size, kRhythmDataLimitBytes, &sample)) return 0;
  if (sample.data == nullptr || sample.length >= 1048576 || size_t(sample.length) * 2 > size) {
    std::abort();
  }
  static volatile uint32_t sum;
  for (uint32_t i = 0; i < sample.length; ++i) sum = sum + uint16_t(sample.data[i]);
  dsp::monoSamplesFree(&sample);
  return 0;
}
