// The six rhythm instruments' sample files (2608_BD.WAV ... 2608_RIM.WAV) and their reader.
#pragma once
#include <cstddef>
#include <cstdint>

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

// Parses one RIFF WAVE file image into a newly allocated sample (free it with
// rhythmSampleFree). False when refused: not RIFF WAVE, the format chunk not first, a format tag
// other than 1, more than one channel, no "data" chunk, or a data chunk of kRhythmDataLimitBytes
// or more. Samples are read as signed 16-bit little-endian whatever the bits-per-sample field
// says; a data chunk cut short by the end of the file yields the samples that are present.
bool parseRhythmWav(const uint8_t* bytes, size_t size, RhythmSample* out);
void rhythmSampleFree(RhythmSample* sample);
// Loads all six files from `folder` (a prefix glued to "2608_BD.WAV" etc.; 2608_RYM.WAV stands
// in for 2608_RIM.WAV when that cannot be opened): all or nothing. The kit's previous contents
// are not released: start from a zeroed or freed kit.
bool rhythmKitLoad(RhythmKit* kit, const char* folder);
void rhythmKitFree(RhythmKit* kit);
