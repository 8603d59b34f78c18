// The PlayThread: takes the song Play loaded, opens the output and the host's visualisation, then renders
// 30 ms blocks and hands each to the hooks and the output module (in Writes of at most 8,192
// bytes, the most an output module takes at once) until a stop request comes, carrying out
// seeks on the way; then tears down what its set-up reached.
//
// When songs end (LoopCount of 1 or more), the end is reported to the host's window with the
// end-of-file message: once the song has ended and the output has played all it was given, or at
// once for a file that cannot be loaded. The thread then renders nothing more and waits for the
// stop, or for a seek that brings the song back; with endless songs nothing is posted.
#include <cstdlib>

#include "chip/sound_chip.h"
#include "host/in_module.h"
#include "host/module_state.h"
#include "host/playback.h"
#include "song/sequencer.h"
#include "song/song.h"
#include "song/song_ending.h"

namespace host {

const int threadPriorityTable[7] = {
    THREAD_PRIORITY_IDLE,   THREAD_PRIORITY_LOWEST,  THREAD_PRIORITY_BELOW_NORMAL,
    THREAD_PRIORITY_NORMAL, THREAD_PRIORITY_ABOVE_NORMAL, THREAD_PRIORITY_HIGHEST,
    THREAD_PRIORITY_TIME_CRITICAL,
};

namespace {

constexpr int kChannels = 2;
constexpr int kBitsPerSample = 16;
constexpr int kBytesPerFrame = 4;
constexpr int32_t kBlockMs = 30;
constexpr DWORD kRoomWaitMs = 10;
// The most an output module takes in one Write.
constexpr int kLargestWriteBytes = 8192;
// The message that tells the media player's window that the playing file has ended.
constexpr UINT kEndOfFileMessage = WM_USER + 2;

int priorityFor(int32_t priorityIndex) {
  return priorityIndex >= 0 && priorityIndex < 7 ? threadPriorityTable[priorityIndex]
                                                 : THREAD_PRIORITY_NORMAL;
}

// Waits until the output has room for `bytes`, 10 ms at a time; a pulse of the event, or a
// request seen after a time-out, ends the wait early.
void waitForRoom(Out_Module* out, HANDLE event, int bytes) {
  while (out->CanWrite() < bytes) {
    if (WaitForSingleObject(event, kRoomWaitMs) != WAIT_TIMEOUT) return;
    if (requestFlags.load(std::memory_order_acquire) != 0) return;
  }
}

void reportEndOfFile() {
  if (inModule.hMainWindow != nullptr) PostMessageA(inModule.hMainWindow, kEndOfFileMessage, 0, 0);
}

// Hands a block to the output in pieces of at most kLargestWriteBytes, each once the output has
// room for it. Returns the requests found pending before a piece, which leave the rest of the
// block unwritten, or 0. A wait that ends without room and without a request drops the rest.
uint32_t writeBlock(Out_Module* out, HANDLE event, int16_t* pcm, int bytes) {
  char* data = reinterpret_cast<char*>(pcm);
  int offset = 0;
  do {
    const int piece = bytes - offset < kLargestWriteBytes ? bytes - offset : kLargestWriteBytes;
    waitForRoom(out, event, piece);
    const uint32_t requests = requestFlags.load(std::memory_order_acquire);
    if (requests != 0) return requests;
    if (out->CanWrite() < piece) return 0;
    out->Write(data + offset, piece);
    offset += piece;
  } while (offset < bytes);
  return 0;
}

// The song the thread plays, and where its output stands: the frames rendered since the song
// last started, and, while an exact seek runs, the frame it runs to.
struct Replay {
  song::Song* song;
  bool exactSeek;       // ExactSeek: a seek plays the song through to its target
  int64_t framesPlayed;
  int64_t seekFrame;    // -1 while no exact seek runs
};

// Frames of an exact seek rendered between two looks at the requests: a tenth of a second of
// music, a fraction of a millisecond of work, so that a stop, another seek or Quit is seen at
// once however far the seek goes.
constexpr int64_t kSeekSliceFrames = 4410;

// The frame at which the output stands `ms` after the song's start: floor(ms x 44.1).
int64_t frameAtMs(int32_t ms, int32_t rate) { return ms > 0 ? int64_t(ms) * rate / 1000 : 0; }

// Carries out a pending seek: the output restarts at the target. Without ExactSeek the song
// replays its writes up to the wait boundary at or after it; with it, the song is run to the
// target's frame with its output discarded (from the start again for a target behind it), a
// slice at a time from the block loop, so that what follows is what playing through plays.
void carryOutSeek(Replay& replay, Out_Module* out) {
  requestFlags.fetch_and(~kSeekRequest, std::memory_order_acq_rel);
  const int32_t target = seekTarget.load(std::memory_order_relaxed);
  out->Flush(target);
  song::Song* song = replay.song;
  if (!replay.exactSeek) {
    song->player.seek(song, target);
    return;
  }
  replay.seekFrame = frameAtMs(target, song->player.sampleRate(song));
  if (replay.seekFrame < replay.framesPlayed) {
    song->player.start(song);
    replay.framesPlayed = 0;
  }
}

// One slice of an exact seek: the song run on, its output discarded into `scratch`, until it has
// reached the target or ended (a song that has ended plays only silence, so it stands there).
void runSeekSlice(Replay& replay, int16_t* scratch, int32_t scratchFrames, bool songEnds) {
  song::Song* song = replay.song;
  for (int64_t sliced = 0; sliced < kSeekSliceFrames; sliced += scratchFrames) {
    const int64_t left = replay.seekFrame - replay.framesPlayed;
    if (left <= 0 || (songEnds && song->player.hasEnded(song) != 0)) {
      replay.seekFrame = -1;
      return;
    }
    const int32_t frames = int32_t(left < scratchFrames ? left : scratchFrames);
    song->player.render(song, scratch, frames);
    replay.framesPlayed += frames;
  }
}

// After the song's end: reports it once the output has played out, then waits 10 ms at a time
// for a request. False once a stop has been seen and the song stopped; true after a seek.
bool waitAtEnd(Replay& replay, Out_Module* out, HANDLE event, bool& endReported) {
  song::Song* song = replay.song;
  for (;;) {
    const uint32_t requests = requestFlags.load(std::memory_order_acquire);
    if (requests & kStopRequest) {
      song->player.stop(song);
      return false;
    }
    if (requests & kSeekRequest) {
      carryOutSeek(replay, out);
      if (song->player.hasEnded(song) == 0) endReported = false;
      return true;
    }
    if (!endReported && out->IsPlaying() == 0) {
      reportEndOfFile();
      endReported = true;
    }
    WaitForSingleObject(event, kRoomWaitMs);
  }
}

// The block loop; returns once a stop request has been seen and the song stopped.
void playBlocks(Replay& replay, int16_t* pcm, int32_t blockFrames, int32_t rate, HANDLE event) {
  const In_Module& host = inModule;
  Out_Module* out = host.outMod;
  song::Song* song = replay.song;
  // The DSP hook may hand back up to twice the frames it was given: the buffer's whole room.
  const int maxFrames = blockFrames * 2;
  const bool songEnds = songsEnd(song->ending);
  bool endReported = false;
  for (;;) {
    if (replay.seekFrame >= 0) {
      const uint32_t requests = requestFlags.load(std::memory_order_acquire);
      if (requests & kStopRequest) {
        song->player.stop(song);
        return;
      }
      if (requests & kSeekRequest) carryOutSeek(replay, out);
      runSeekSlice(replay, pcm, blockFrames, songEnds);
      continue;
    }
    if (songEnds && song->player.hasEnded(song) != 0) {
      if (!waitAtEnd(replay, out, event, endReported)) return;
      continue;
    }
    const int32_t timestamp = song->player.position(song);
    song->player.render(song, pcm, blockFrames);
    replay.framesPlayed += blockFrames;
    host.SAAddPCMData(pcm, kChannels, kBitsPerSample, timestamp);
    host.VSAAddPCMData(pcm, kChannels, kBitsPerSample, timestamp);
    int frames = blockFrames;
    if (host.dsp_isactive()) {
      frames = host.dsp_dosamples(pcm, blockFrames, kBitsPerSample, kChannels, rate);
      if (frames < 0) frames = 0;
      if (frames > maxFrames) frames = maxFrames;
    }
    const uint32_t requests = writeBlock(out, event, pcm, frames * kBytesPerFrame);
    if (requests & kStopRequest) {
      song->player.stop(song);
      return;
    }
    if (requests & kSeekRequest) carryOutSeek(replay, out);
  }
}

}  // namespace

DWORD WINAPI PlayThread(LPVOID loadedSong) {
  song::Song* song = static_cast<song::Song*>(loadedSong);
  if (song == nullptr && song::songsEnd(moduleState.settings.songs.ending)) reportEndOfFile();

  if (song != nullptr) {
    const In_Module& host = inModule;
    const int32_t rate = song->player.sampleRate(song);
    const int32_t blockFrames = rate * kBlockMs / 1000;
    int16_t* pcm = static_cast<int16_t*>(std::malloc(size_t(blockFrames) * 2 * kBytesPerFrame));
    HANDLE event = pcm != nullptr ? CreateEventA(nullptr, 1, 0, nullptr) : nullptr;
    if (event != nullptr) wakeEvent.store(event, std::memory_order_seq_cst);
    const int maxLatencyMs =
        event != nullptr ? host.outMod->Open(rate, kChannels, kBitsPerSample, 0, 0) : -1;

    if (maxLatencyMs >= 0) {
      host.SetInfo(0, rate / 1000, kChannels, 0);
      host.SAVSAInit(maxLatencyMs, rate);
      host.VSASetInfo(rate, kChannels);
      SetThreadPriority(GetCurrentThread(), priorityFor(song->player.priorityIndex(song)));
      song::setSongOutput(song, chip::soundChipMaker(), moduleState.mixAccumulator);
      song->player.start(song);
      Replay replay = {song, moduleState.settings.exactSeek, 0, -1};
      playBlocks(replay, pcm, blockFrames, rate, event);
    }

    song->player.destroy(song);
    if (maxLatencyMs >= 0) {
      host.outMod->Close();
      host.SAVSADeInit();
    }
    closeWakeEvent();
    std::free(pcm);
  }
  // The host's thread learns of the end by waiting on this thread's handle, and closes it.
  return 0;
}

}  // namespace host
