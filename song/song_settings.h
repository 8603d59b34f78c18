// The settings a song is loaded with: how it ends and which S98 versions are read. The module
// keeps the ones in effect in its state (host/module_state.h) and hands them to every load.
#pragma once

#include "song/song_ending.h"

namespace song {

struct SongSettings {
  SongEnding ending;
  // Versions 1 to 3 are read as well as version 0.
  bool laterVersions;
};

// What a missing settings file gives: endless replay of version 0 files.
constexpr SongSettings kDefaultSongSettings = {kDefaultSongEnding, false};

}  // namespace song
