// The sequencer: replays a song's command stream into the SoundChip at the times its waits give,
// and turns the chip's output into 16-bit stereo blocks through the mix accumulator.
//
// Bounds kept here, beyond what the stream itself says:
// - Every walk stays inside the image. An offset outside it (dataOffset, loopOffset), a stream
//   that runs out before an end byte, and a write or wait cut off by the image end all read as
//   an end byte (see command_stream.h); the cursor is kept at most one past the image's end.
// - A loop stretch that reaches an end byte again without a wait would let no song time pass,
//   so render ends the song there instead of following the loop a second time.
// - Waits are clamped to kMaxWaitTicks, and song time stops at INT32_MAX ms (24.8 days of
//   looping) rather than overflowing.
// - render fills a block of any length in pieces of at most the accumulator's size.
#include "song/sequencer.h"

#include <cstring>

#include "chip/sound_chip.h"
#include "song/command_stream.h"
#include "song/mix_accumulator.h"

namespace {
constexpr uint32_t kFmChannelsRegister = 0x29;
constexpr uint32_t kFmChannelsAllOn = 0x9F;  // bit 7: channels 4 to 6 on; low bits as after reset
constexpr int32_t kSongEnded = -1;
constexpr int32_t kPriorityNormal = 3;

uint32_t offsetInImage(const Song& song, uint32_t offset) {
  return offset < song.imageLength ? offset : song.imageLength;
}

void placeCursor(Song& song, uint32_t offset) {
  song.cursor = song.songImage + offsetInImage(song, offset);
}

uint32_t cursorOffset(const Song& song) { return uint32_t(song.cursor - song.songImage); }

int32_t timeAfterWait(int32_t timeMs, int32_t ticks) {
  const int64_t later = int64_t(timeMs) + int64_t(ticks) * kMsPerTick;
  return later > INT32_MAX ? INT32_MAX : int32_t(later);
}

int16_t clampSample(int32_t value) {
  if (value > INT16_MAX) return INT16_MAX;
  if (value < INT16_MIN) return INT16_MIN;
  return int16_t(value);
}

void writeSilence(int16_t* block, int32_t frames) {
  std::memset(block, 0, size_t(frames) * 2 * sizeof(int16_t));
}

// Reads commands from `offset` until a wait, sending the writes to the chip and following the
// loop point at an end byte. Gives the wait's frames, or kSongEnded with `offset` left on the
// end byte.
int32_t readUntilWait(const Song& song, uint32_t& offset, int32_t& timeMs) {
  bool loopTaken = false;
  for (;;) {
    const StreamCommand command = readStreamCommand(song.songImage, song.imageLength, offset);
    switch (command.kind) {
      case StreamCommandKind::write:
        chipWrite(command.address, command.data);
        offset = command.next;
        break;
      case StreamCommandKind::wait:
        timeMs = timeAfterWait(timeMs, command.ticks);
        offset = command.next;
        return command.ticks * kFramesPerTick;
      case StreamCommandKind::end:
        if (song.header.loopOffset == 0 || loopTaken) {
          offset = offsetInImage(song, command.next);
          return kSongEnded;
        }
        loopTaken = true;
        offset = offsetInImage(song, song.header.loopOffset);
        break;
    }
  }
}

// Mixes `frames` frames (at most the accumulator's size) and stores them clamped to 16 bits.
void mixInto(int16_t* block, int32_t frames) {
  std::memset(mixAccumulator, 0, size_t(frames) * 2 * sizeof(int32_t));
  chipMix(mixAccumulator, frames);
  for (int32_t i = 0; i < frames * 2; ++i) block[i] = clampSample(mixAccumulator[i]);
}

void startSong(Song* handle) {
  Song& song = *handle->player.self;
  song.timeMs = 0;
  song.framesOwed = 0;
  placeCursor(song, song.header.dataOffset);
  chipReset();
  chipWrite(kFmChannelsRegister, kFmChannelsAllOn);
}

void stopSong(Song* handle) {
  Song& song = *handle->player.self;
  song.timeMs = 0;
  song.framesOwed = 0;
  song.cursor = nullptr;
}

void renderSong(Song* handle, int16_t* block, int32_t count) {
  Song& song = *handle->player.self;
  if (count <= 0) return;
  if (song.cursor == nullptr) {
    writeSilence(block, count);
    return;
  }
  uint32_t offset = cursorOffset(song);
  int32_t timeMs = song.timeMs;
  int32_t framesOwed = song.framesOwed;
  while (count > 0) {
    if (framesOwed == 0) framesOwed = readUntilWait(song, offset, timeMs);
    if (framesOwed == kSongEnded) {
      writeSilence(block, count);
      break;
    }
    int32_t frames = framesOwed < count ? framesOwed : count;
    if (frames > kMixAccumulatorFrames) frames = kMixAccumulatorFrames;
    mixInto(block, frames);
    block += frames * 2;
    framesOwed -= frames;
    count -= frames;
  }
  song.timeMs = timeMs;
  placeCursor(song, offset);
  song.framesOwed = framesOwed;
}

// Lands on the first wait boundary at or after the target, sending the writes on the way to the
// chip without mixing. An end byte ends the song whatever the loop point holds.
void seekSong(Song* handle, int32_t targetMs) {
  Song& song = *handle->player.self;
  if (song.cursor == nullptr) return;
  if (song.timeMs > targetMs) startSong(handle);
  if (song.timeMs >= targetMs) {
    song.framesOwed = 0;
    return;
  }
  uint32_t offset = cursorOffset(song);
  for (;;) {
    const StreamCommand command = readStreamCommand(song.songImage, song.imageLength, offset);
    if (command.kind == StreamCommandKind::end) {
      song.framesOwed = kSongEnded;
      break;
    }
    offset = command.next;
    if (command.kind == StreamCommandKind::write) {
      chipWrite(command.address, command.data);
      continue;
    }
    song.timeMs = timeAfterWait(song.timeMs, command.ticks);
    if (song.timeMs >= targetMs) {
      song.framesOwed = 0;
      break;
    }
  }
  placeCursor(song, offset);
}

int32_t songPosition(Song* handle) { return handle->player.self->timeMs; }

int32_t songSampleRate(Song*) { return kSongSampleRate; }

int32_t songPriorityIndex(Song*) { return kPriorityNormal; }
}  // namespace

void setSequencerEntries(SongPlayer* player) {
  player->start = startSong;
  player->stop = stopSong;
  player->render = renderSong;
  player->seek = seekSong;
  player->position = songPosition;
  player->sampleRate = songSampleRate;
  player->priorityIndex = songPriorityIndex;
}
