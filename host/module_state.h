// The module-wide state that the host's entry points own and hand down to the song code: one
// record, so that what lives as long as the module and who may touch it is written in one place.
//
// Besides it, the module holds the SoundChip and the chips made for songs (chip/sound_chip.cpp,
// play thread only once Init has set them up) and the playback words the host's thread and the
// play thread meet through (host/playback.h: requestFlags, seekTarget, wakeEvent,
// playThreadHandle, each a single atomic word).
#pragma once
#include <cstdint>

#include "platform/win32.h"
#include "song/song.h"
#include "song/song_settings.h"

namespace host {

// Room for a file name with its zero byte.
constexpr int kCurrentFileCapacity = 256;

struct ModuleState {
  // GetFileInfo's lock: 1 while free, 0 while a call, or Play or Stop naming the file playing,
  // holds it. It guards the two names below.
  volatile LONG infoLock;
  // The name last given to GetFileInfo.
  char currentFile[kCurrentFileCapacity];
  // The file playing now, from Play until Stop; empty when none.
  char playingFile[kCurrentFileCapacity];
  // How songs end and which S98 versions are read: written by Init (from plugin.ini) before any
  // song is loaded, read by every load after it, on either thread.
  song::SongSettings songSettings;
  // The play thread's mix accumulator, handed to the song it plays (song::setSongOutput).
  int32_t mixAccumulator[song::kMixAccumulatorFrames * 2];
};

extern ModuleState moduleState;

}  // namespace host
