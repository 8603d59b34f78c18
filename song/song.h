// The Song record: one heap block holding its operation table (SongPlayer), the replay state,
// the S98 image it owns and the devices it replays into, and the loader that makes it.
#pragma once
#include <cstdint>

#include "dsp/output_rate.h"
#include "song/device_maker.h"
#include "song/s98_devices.h"
#include "song/s98_layout.h"
#include "song/song_settings.h"
#include "song/tick_clock.h"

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

// One device of the song while it plays: the device its writes go to.
struct SongDevice {
  DevicePlan plan;
  // From the maker, from start to stop; null: its writes are skipped (a device not emulated, or
  // none to be had).
  dsp::SoundDevice* device;
};

// Frames the song mixes at once: four seconds at 44.1 kHz; the accumulator it is handed holds
// this many stereo frames.
constexpr int32_t kMixAccumulatorFrames = 176400;

struct Song {
  SongPlayer player;
  S98Header header;        // the stored header, as it stood before any inflating
  uint8_t* songImage;      // owned; the unwrapped and inflated image
  uint32_t imageLength;    // bytes in songImage: every walk of the image stays below it
  const uint8_t* cursor;   // next command; null while detached
  int32_t timeMs;          // song time at the cursor
  int32_t framesOwed;      // frames of the current wait still to render; -1: ended
  SongEnding ending;       // how the song ends: the settings' ending as the song was loaded
  int32_t endsReached;     // end bytes read since start, while the song ends (ending.loopCount > 0)
  int32_t fadeFramesLeft;  // frames of the closing fade still to play; -1 while not fading
  DeviceMaker* maker;      // where its devices come from at start; none until one is handed in
  int32_t* accumulator;    // kMixAccumulatorFrames stereo frames the devices are mixed into
  S98Layout layout;        // version, tick and devices; version 0's own for a version 0 file
  TickClock tickClock;     // the layout's tick
  uint64_t ticks;          // ticks of every wait read since start: timeMs and frames follow it
  uint32_t commandsInSecond;  // commands read in the current second (see kMostCommandsPerSecond)
  // The layout's devices, with the devices the maker gave for them from start to stop.
  SongDevice devices[kS98MaxDevices];
  bool devicesReady;       // devices acquired since start
};

// Reads a file whole (plain, gzip, gzip-compressed tar, or with a zlib-compressed image) into a
// new detached Song that ends as `settings` say. Null on any failure, with nothing left open or
// allocated. Versions 1 to 3 are read only when the settings ask; otherwise only version 0.
Song* loadSong(const char* fileName, const SongSettings& settings);

struct S98Image;
// The Song of an image read without a fault (readS98Image, with the settings' laterVersions), as
// loadSong makes it from the file: it takes over the image's bytes, leaving `image` without any,
// and frees them when it cannot be made (null).
Song* songFromImage(S98Image* image, const SongSettings& settings);

// A wait tick of a version 0 file: 10 ms of song time, and the frames at the output rate the
// sequencer renders in it.
constexpr int32_t kMsPerTick = 10;
constexpr int32_t kFramesPerTick = dsp::kOutputRateHz * kMsPerTick / 1000;

}  // namespace song
