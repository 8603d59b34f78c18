// Rhythm sample files (placeholder: no kit is ever loaded until the reader is written).
#include "ym2608/rhythm_samples.h"

#include <cstring>

bool parseRhythmWav(const uint8_t*, size_t, RhythmSample*) { return false; }
bool rhythmKitLoad(RhythmKit* kit, const char*) {
  std::memset(kit, 0, sizeof *kit);
  return false;
}
void rhythmKitFree(RhythmKit* kit) { std::memset(kit, 0, sizeof *kit); }
