// How a song ends: the setting that decides whether a looping song loops for ever or plays its
// loop a set number of times and fades out.
#pragma once
#include <cstdint>

namespace song {

struct SongEnding {
  // End bytes a looping song reaches before its fade begins; 0: it loops for ever and nothing
  // ends but a song without a loop, which then plays silence.
  int32_t loopCount;
  // Length of the fade that follows the last pass, in whole seconds; 0: the song stops there.
  int32_t fadeSeconds;
};

// LoopCount and FadeSeconds as a missing settings file gives them: endless replay.
constexpr SongEnding kDefaultSongEnding = {0, 8};
// The largest values taken; larger ones act as these, negative ones as 0.
constexpr int32_t kMostLoopCount = 1000;
constexpr int32_t kMostFadeSeconds = 3600;

inline int32_t boundedSetting(int32_t value, int32_t most) {
  if (value < 0) return 0;
  return value > most ? most : value;
}

// `ending` with its values brought into range.
inline SongEnding boundedSongEnding(SongEnding ending) {
  return {boundedSetting(ending.loopCount, kMostLoopCount),
          boundedSetting(ending.fadeSeconds, kMostFadeSeconds)};
}

// Whether songs with this setting end and have the end reported to the host.
inline bool songsEnd(const SongEnding& ending) { return ending.loopCount > 0; }

}  // namespace song
