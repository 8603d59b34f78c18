// The sequencer: replays a song's command stream into the devices its maker gives, at the times
// its waits give, and turns their output into 16-bit stereo blocks through the accumulator it
// was handed.
//
// Devices (s98_devices.h): at start each device entry that plays gets a device from the maker,
// set up as its plan asks; each write goes to its device when that device has the register, and
// every device is mixed into the same accumulator. The devices go back to the maker at stop and
// at destroy; start, render and seeking back only reset them.
//
// Bounds kept here, beyond what the stream itself says:
// - Every walk stays inside the image. An offset outside it (dataOffset, loopOffset), a stream
//   that runs out before an end byte, and a write or wait cut off by the image end all read as
//   an end byte (see command_stream.h); the cursor is kept at most one past the image's end.
// - A loop stretch that reaches an end byte again without a wait would let no song time pass,
//   so render ends the song there instead of following the loop a second time.
// - An instant holds at most kMaxWritesPerInstant writes; the write past them reads as an end
//   byte (command_stream.h) in render and seeking alike, so no call runs without bound. The
//   count is kept with the cursor, so the song stays ended there whatever is called next.
//
// Songs that end (ending.loopCount > 0, song_ending.h) count the end bytes they read. At the
// last one the loop is taken once more while the output level falls linearly, frame by frame,
// to silence over the fade; then the song ends. Without a fade it ends at that end byte. Seeking
// then follows the loop point with the same count, so it lands in the right pass and, inside the
// fade, at the right level.
// - Waits are clamped to the song's longest wait (the frames of one wait fit 32 bits), and song
//   time stops at INT32_MAX ms (24.8 days of looping) rather than overflowing.
// - A wait's frames and milliseconds are the differences of the positions of its two ends,
//   counted in ticks since start (tick_clock.h), so ticks that are not a whole number of frames
//   or milliseconds never drift. A wait shorter than a frame mixes nothing and is read past.
// - render fills a block of any length in pieces of at most the accumulator's size.
#include "song/sequencer.h"

#include <cstring>

#include "dsp/output_rate.h"
#include "dsp/saturate.h"
#include "song/command_stream.h"
#include "song/dcsg_variant.h"

namespace song {

namespace {
constexpr int32_t kSongEnded = -1;
constexpr int32_t kPriorityNormal = 3;

uint32_t offsetInImage(const Song& song, uint32_t offset) {
  return offset < song.imageLength ? offset : song.imageLength;
}

void placeCursor(Song& song, uint32_t offset) {
  song.cursor = song.songImage + offsetInImage(song, offset);
}

uint32_t cursorOffset(const Song& song) { return uint32_t(song.cursor - song.songImage); }

// The command at `offset`, where song time stands at `ticks`, counted against the bound of the
// instant it belongs to.
StreamCommand commandAt(Song& song, uint32_t offset, uint64_t ticks) {
  const StreamCommand command =
      readStreamCommand(song.songImage, song.imageLength, offset, song.layout.deviceCount,
                        int32_t(song.tickClock.maxWaitTicks));
  const bool endsInstant = command.kind == StreamCommandKind::wait &&
                           waitEndsInstant(song.tickClock, ticks, uint64_t(command.ticks));
  return boundInstant(command, offset, endsInstant, song.writesInInstant);
}

// Moves song time on by a wait of `waitTicks`; gives the frames the wait spans. Both are the
// differences of the positions of the wait's two ends, so their sums never drift.
int32_t passWait(const Song& song, uint64_t& ticks, int32_t& timeMs, int32_t waitTicks) {
  const uint64_t after = ticks + uint64_t(waitTicks);
  const int64_t ms = ticksToUnits(song.tickClock, after, 1000) -
                     ticksToUnits(song.tickClock, ticks, 1000);
  const int64_t frames = framesAtTick(song.tickClock, after) - framesAtTick(song.tickClock, ticks);
  ticks = after;
  const int64_t later = int64_t(timeMs) + ms;
  timeMs = later > INT32_MAX ? INT32_MAX : int32_t(later);
  return int32_t(frames);
}

// A write as a device takes it: its register bank and the register within it.
void writeDevice(dsp::SoundDevice* device, uint32_t address, uint32_t data) {
  device->write(device, address >> 8, address & 0xFF, uint8_t(data));
}

void writeToDevice(Song& song, const StreamCommand& command) {
  const SongDevice& entry = song.devices[command.device];
  if (entry.device && deviceTakesWrite(entry.plan.role, command.address, command.data))
    writeDevice(entry.device, command.address, command.data);
}

void writeSilence(int16_t* block, int32_t frames) {
  std::memset(block, 0, size_t(frames) * 2 * sizeof(int16_t));
}

int32_t fadeFramesOf(const Song& song) { return song.ending.fadeSeconds * dsp::kOutputRateHz; }

// Whether replay goes on at the loop point from an end byte. It does not without a loop point,
// when the loop stretch let no time pass since the loop was last taken, and, for a song that
// ends, at its last end byte when there is no fade to play; at that end byte the fade begins.
bool takeLoop(Song& song, bool loopTakenWithoutWait) {
  if (song.header.loopOffset == 0 || loopTakenWithoutWait) return false;
  if (song.ending.loopCount > 0 && song.fadeFramesLeft < 0 &&
      ++song.endsReached >= song.ending.loopCount) {
    if (fadeFramesOf(song) == 0) return false;
    song.fadeFramesLeft = fadeFramesOf(song);
  }
  return true;
}

// Moves the fade, when one plays, on by `frames` frames played or skipped. True when it is over.
bool advanceFade(Song& song, int32_t frames) {
  if (song.fadeFramesLeft < 0) return false;
  song.fadeFramesLeft = frames < song.fadeFramesLeft ? song.fadeFramesLeft - frames : 0;
  return song.fadeFramesLeft == 0;
}

// Where a walk of the command stream stands: the next command, the ticks and song time at it,
// and whether the loop point was taken since the last wait that spanned frames.
struct StreamWalk {
  uint32_t offset;
  uint64_t ticks;
  int32_t timeMs;
  bool loopTaken;
};

// Reads commands up to and including the next wait, sending the writes to the devices. At an end
// byte it follows the loop point when `followLoop` holds and takeLoop allows. Gives the wait's
// frames (0 for a wait shorter than a frame), or kSongEnded with the walk left on the end byte.
// Replay and seeking both walk the stream through it.
int32_t walkToWait(Song& song, StreamWalk& walk, bool followLoop) {
  for (;;) {
    const StreamCommand command = commandAt(song, walk.offset, walk.ticks);
    switch (command.kind) {
      case StreamCommandKind::write:
        writeToDevice(song, command);
        walk.offset = command.next;
        break;
      case StreamCommandKind::wait: {
        walk.offset = command.next;
        const int32_t frames = passWait(song, walk.ticks, walk.timeMs, command.ticks);
        if (frames > 0) walk.loopTaken = false;
        return frames;
      }
      case StreamCommandKind::end:
        if (!followLoop || !takeLoop(song, walk.loopTaken)) {
          walk.offset = offsetInImage(song, command.next);
          return kSongEnded;
        }
        walk.loopTaken = true;
        walk.offset = offsetInImage(song, song.header.loopOffset);
        break;
    }
  }
}

// The walk from the song's cursor, as the song stands between renders and seeks.
StreamWalk walkFromCursor(const Song& song) {
  return {cursorOffset(song), song.ticks, song.timeMs, false};
}

void keepWalk(Song& song, const StreamWalk& walk) {
  song.ticks = walk.ticks;
  song.timeMs = walk.timeMs;
  placeCursor(song, walk.offset);
}

// Scales `frames` frames of the block by the fade's level: the first by framesLeft / fadeFrames,
// each following one a step lower, so that the frame after the fade's last would be silent.
void fadeOut(int16_t* block, int32_t frames, int32_t framesLeft, int32_t fadeFrames) {
  for (int32_t i = 0; i < frames; ++i) {
    const int64_t level = framesLeft - i;
    block[2 * i] = int16_t(block[2 * i] * level / fadeFrames);
    block[2 * i + 1] = int16_t(block[2 * i + 1] * level / fadeFrames);
  }
}

// Mixes `frames` frames (at most the accumulator's size) of every device that plays and stores
// their sum clamped to 16 bits; silence without an accumulator.
void mixInto(const Song& song, int16_t* block, int32_t frames) {
  int32_t* const accumulator = song.accumulator;
  if (accumulator == nullptr) {
    writeSilence(block, frames);
    return;
  }
  std::memset(accumulator, 0, size_t(frames) * 2 * sizeof(int32_t));
  for (uint32_t i = 0; i < song.layout.deviceCount; ++i) {
    dsp::SoundDevice* device = song.devices[i].device;
    if (device) device->mix(device, accumulator, frames);
  }
  for (int32_t i = 0; i < frames * 2; ++i) block[i] = dsp::saturate16(accumulator[i]);
}

// Asks the maker for a device for every device entry that plays; an entry left without one is
// skipped.
void acquireDevices(Song& song) {
  for (uint32_t i = 0; i < song.layout.deviceCount; ++i) {
    SongDevice& entry = song.devices[i];
    entry.plan = planDevice(song.layout.devices[i]);
    if (entry.plan.role == DeviceRole::dcsg) entry.plan.variant = uint8_t(dcsgVariantOfSong(song).variant);
    entry.device = nullptr;
    if (entry.plan.role != DeviceRole::skipped && song.maker)
      entry.device = song.maker->acquire(song.maker, entry.plan);
  }
  song.devicesReady = true;
}

// Song time, the wait in play, the instant's writes, the end bytes counted and the fade back as
// before the first render.
void clearReplayState(Song& song) {
  song.timeMs = 0;
  song.framesOwed = 0;
  song.ticks = 0;
  song.writesInInstant = 0;
  song.endsReached = 0;
  song.fadeFramesLeft = -1;
}

// Back to the start of the stream, every device reset and given its start writes.
void rewindSong(Song& song) {
  clearReplayState(song);
  placeCursor(song, song.header.dataOffset);
  for (uint32_t i = 0; i < song.layout.deviceCount; ++i) {
    const SongDevice& entry = song.devices[i];
    if (!entry.device) continue;
    entry.device->reset(entry.device);
    ChipWrite writes[kMostStartWrites];
    const int count = deviceStartWrites(entry.plan, writes);
    for (int w = 0; w < count; ++w) writeDevice(entry.device, writes[w].address, writes[w].data);
  }
}

void startSong(Song* handle) {
  Song& song = *handle->player.self;
  if (!song.devicesReady) acquireDevices(song);
  rewindSong(song);
}

void stopSong(Song* handle) {
  Song& song = *handle->player.self;
  clearReplayState(song);
  song.cursor = nullptr;
  releaseSongDevices(&song);
}

void renderSong(Song* handle, int16_t* block, int32_t count) {
  Song& song = *handle->player.self;
  if (count <= 0) return;
  if (song.cursor == nullptr) {
    writeSilence(block, count);
    return;
  }
  StreamWalk walk = walkFromCursor(song);
  int32_t framesOwed = song.framesOwed;
  while (count > 0) {
    while (framesOwed == 0) framesOwed = walkToWait(song, walk, true);
    if (framesOwed == kSongEnded) {
      writeSilence(block, count);
      break;
    }
    int32_t frames = framesOwed < count ? framesOwed : count;
    if (frames > kMixAccumulatorFrames) frames = kMixAccumulatorFrames;
    const bool fading = song.fadeFramesLeft >= 0;
    if (fading && frames > song.fadeFramesLeft) frames = song.fadeFramesLeft;
    mixInto(song, block, frames);
    if (fading) fadeOut(block, frames, song.fadeFramesLeft, fadeFramesOf(song));
    block += frames * 2;
    framesOwed -= frames;
    count -= frames;
    if (advanceFade(song, frames)) framesOwed = kSongEnded;
  }
  keepWalk(song, walk);
  song.framesOwed = framesOwed;
}

// Lands on the first wait boundary at or after the target, sending the writes on the way to the
// chip without mixing. An endless song ends at an end byte whatever the loop point holds; a song
// that ends follows its loop as render does, and from its end replays from the start.
void seekSong(Song* handle, int32_t targetMs) {
  Song& song = *handle->player.self;
  if (song.cursor == nullptr) return;
  const bool followsLoop = song.ending.loopCount > 0;
  if (song.timeMs > targetMs || (followsLoop && song.framesOwed == kSongEnded)) rewindSong(song);
  // What is left of the wait being played is skipped, and the fade moves on by it.
  if (song.framesOwed > 0 && advanceFade(song, song.framesOwed)) {
    song.framesOwed = kSongEnded;
    return;
  }
  if (song.timeMs >= targetMs) {
    song.framesOwed = 0;
    return;
  }
  StreamWalk walk = walkFromCursor(song);
  for (;;) {
    const int32_t frames = walkToWait(song, walk, followsLoop);
    if (frames == kSongEnded || advanceFade(song, frames)) {
      song.framesOwed = kSongEnded;
      break;
    }
    if (walk.timeMs >= targetMs) {
      song.framesOwed = 0;
      break;
    }
  }
  keepWalk(song, walk);
}

int32_t songPosition(Song* handle) { return handle->player.self->timeMs; }

int32_t songSampleRate(Song*) { return dsp::kOutputRateHz; }

int32_t songPriorityIndex(Song*) { return kPriorityNormal; }

int32_t songHasEnded(Song* handle) {
  const Song& song = *handle->player.self;
  return song.cursor != nullptr && song.framesOwed == kSongEnded ? 1 : 0;
}
}  // namespace

void setSongOutput(Song* song, DeviceMaker* maker, int32_t* accumulator) {
  song->maker = maker;
  song->accumulator = accumulator;
}

void releaseSongDevices(Song* song) {
  if (!song->devicesReady) return;
  for (uint32_t i = 0; i < song->layout.deviceCount; ++i) {
    SongDevice& entry = song->devices[i];
    if (entry.device) song->maker->release(song->maker, entry.device);
    entry.device = nullptr;
  }
  song->devicesReady = false;
}

void setSequencerEntries(SongPlayer* player) {
  player->start = startSong;
  player->stop = stopSong;
  player->render = renderSong;
  player->seek = seekSong;
  player->position = songPosition;
  player->sampleRate = songSampleRate;
  player->priorityIndex = songPriorityIndex;
  player->hasEnded = songHasEnded;
}

}  // namespace song
