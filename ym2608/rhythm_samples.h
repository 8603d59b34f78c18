// The six rhythm instruments' sample files (2608_BD.WAV ... 2608_RIM.WAV) and their reader.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int kRhythmInstruments = 6;

struct RhythmSample {
  int16_t* data;    // owned by the kit
  uint32_t length;  // samples
  uint32_t rate;    // the file's own sample rate, Hz
};

struct RhythmKit {
  RhythmSample samples[kRhythmInstruments];
  bool loaded;      // all six present; otherwise no sample is held
};

// Parses one RIFF WAVE file image into a newly allocated sample. False when refused.
bool parseRhythmWav(const uint8_t* bytes, size_t size, RhythmSample* out);
// Loads all six files from `folder` (a prefix glued to "2608_BD.WAV" etc.): all or nothing.
bool rhythmKitLoad(RhythmKit* kit, const char* folder);
void rhythmKitFree(RhythmKit* kit);
