// The Song record: one heap block holding its operation table (SongPlayer), the replay state,
// the S98 image it owns and the chip it replays into, and the loader that makes it.
#pragma once
#include <cstdint>

#include "song/s98_devices.h"
#include "song/s98_layout.h"
#include "song/song_chip.h"
#include "song/song_ending.h"
#include "song/tick_clock.h"
#include "ym2608/rates.h"

namespace song {

struct Song;

// The operation entries through which every user drives a song; each takes the song first.
struct SongPlayer {
  void (*start)(Song* song);
  void (*stop)(Song* song);
  void (*render)(Song* song, int16_t* block, int32_t count);
  void (*destroy)(Song* song);
  void (*seek)(Song* song, int32_t targetMs);
  int32_t (*position)(Song* song);
  int32_t (*sampleRate)(Song* song);
  int32_t (*priorityIndex)(Song* song);
  // 1 once a started song has ended and renders only silence, else 0.
  int32_t (*hasEnded)(Song* song);
  Song* self;
};

// One device of the song while it plays: the chip its writes go to.
struct SongDevice {
  DevicePlan plan;
  SongChip chip;  // meaningful while `plays`
  bool plays;     // false: its writes are skipped (a device not emulated, or no chip for it)
  bool made;      // the chip was made for this song and is released when the song stops
};

struct Song {
  SongPlayer player;
  S98Header header;        // the stored header, as it stood before any inflating
  uint8_t* songImage;      // owned; the unwrapped and inflated image
  uint32_t imageLength;    // bytes in songImage: every walk of the image stays below it
  const uint8_t* cursor;   // next command; null while detached
  int32_t timeMs;          // song time at the cursor
  int32_t framesOwed;      // frames of the current wait still to render; -1: ended
  SongEnding ending;       // how the song ends: songEnding as it stood when the song was loaded
  int32_t endsReached;     // end bytes read since start, while the song ends (ending.loopCount > 0)
  int32_t fadeFramesLeft;  // frames of the closing fade still to play; -1 while not fading
  SongChip chip;           // what the song replays into; a silent chip until one is handed in
  S98Layout layout;        // version, tick and devices; version 0's own for a version 0 file
  TickClock tickClock;     // the layout's tick
  uint64_t ticks;          // ticks of every wait read since start: timeMs and frames follow it
  uint32_t commandsInSecond;  // commands read in the current second (see kMostCommandsPerSecond)
  // The layout's devices, with their chips from start to stop: the first that plays on the
  // handed chip, each further one on a chip the handed chip makes.
  SongDevice devices[kS98MaxDevices];
  bool devicesReady;       // chips found for the devices since start
};

// Reads a file whole (plain, gzip, gzip-compressed tar, or with a zlib-compressed image) into a
// new detached Song. Null on any failure, with nothing left open or allocated. Versions 1 to 3
// are read only while laterVersionsRead() is on (song/later_versions.h); otherwise only version 0.
Song* loadSong(const char* fileName);
// The same, with the choice of versions given.
Song* loadSongReading(const char* fileName, bool laterVersions);

// A wait tick of a version 0 file: 10 ms of song time, and the frames at the output rate the
// sequencer renders in it.
constexpr int32_t kMsPerTick = 10;
constexpr int32_t kFramesPerTick = ym2608::kOutputRateHz * kMsPerTick / 1000;

}  // namespace song
