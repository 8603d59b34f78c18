// Reading a recorded sample from the bytes of a RIFF WAVE file: one channel of 16-bit PCM at
// the file's own rate, every size field treated as hostile.
#pragma once
#include <cstddef>
#include <cstdint>

namespace dsp {

struct MonoSamples {
  int16_t* data;    // owned by whoever parsed it; free with monoSamplesFree
  uint32_t length;  // samples
  uint32_t rate;    // the file's own sample rate, Hz
};

// The bytes of one WAVE file, read at any offset below `size` through `readAt`; read fails for
// anything outside. The caller decides where the bytes come from (memory, a file).
struct WavBytes {
  size_t size;
  bool (*readAt)(void* context, size_t offset, uint8_t* out, size_t count);
  void* context;
  bool read(size_t offset, uint8_t* out, size_t count) const;
};

// Parses one RIFF WAVE file into newly allocated samples. False when refused: not RIFF WAVE,
// the format chunk not first, a format tag other than 1, more than one channel, no "data"
// chunk, or a data chunk of `dataLimitBytes` or more. Samples are read as signed 16-bit
// little-endian whatever the bits-per-sample field says; a data chunk cut short by the end of
// the file yields the samples that are present.
bool parseMonoWav(const WavBytes& source, uint32_t dataLimitBytes, MonoSamples* out);
// The same for a file image in memory.
bool parseMonoWav(const uint8_t* bytes, size_t size, uint32_t dataLimitBytes, MonoSamples* out);
void monoSamplesFree(MonoSamples* samples);

}  // namespace dsp
