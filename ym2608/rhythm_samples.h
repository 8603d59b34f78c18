// The six rhythm instruments' samples, the kit that holds them, and the reader that decodes one
// from the bytes of a RIFF WAVE file.
#pragma once
#include <cstddef>
#include <cstdint>

namespace ym2608 {

constexpr int kRhythmInstruments = 6;
// A data chunk of this many bytes or more is refused (a sample holds fewer than 1048576 values).
constexpr uint32_t kRhythmDataLimitBytes = 2097152;

struct RhythmSample {
  int16_t* data;    // owned by the kit
  uint32_t length;  // samples
  uint32_t rate;    // the file's own sample rate, Hz
};

struct RhythmKit {
  RhythmSample samples[kRhythmInstruments];
  bool loaded;      // all six present; otherwise no sample is held
};

// The bytes of one WAVE file, read at any offset below `size` through `readAt`; read fails for
// anything outside. The caller decides where the bytes come from (memory, a file).
struct WavBytes {
  size_t size;
  bool (*readAt)(void* context, size_t offset, uint8_t* out, size_t count);
  void* context;
  bool read(size_t offset, uint8_t* out, size_t count) const;
};

// Parses one RIFF WAVE file into a newly allocated sample (free it with
// rhythmSampleFree). False when refused: not RIFF WAVE, the format chunk not first, a format tag
// other than 1, more than one channel, no "data" chunk, or a data chunk of kRhythmDataLimitBytes
// or more. Samples are read as signed 16-bit little-endian whatever the bits-per-sample field
// says; a data chunk cut short by the end of the file yields the samples that are present.
bool parseRhythmWav(const WavBytes& source, RhythmSample* out);
// The same for a file image in memory.
bool parseRhythmWav(const uint8_t* bytes, size_t size, RhythmSample* out);
void rhythmSampleFree(RhythmSample* sample);
void rhythmKitFree(RhythmKit* kit);
// A copy of a loaded kit in newly allocated samples into `to` (empty before); false, with `to`
// empty, when `from` holds none or memory cannot be had.
bool rhythmKitCopy(const RhythmKit& from, RhythmKit* to);

}  // namespace ym2608
