// The recording output module. Unpaced, every CanWrite call finds its buffer of four 30 ms
// blocks played out, so the module never waits. Paced like a sound card, the buffer plays out a
// little less than half a block on each CanWrite call; the module asks twice a block, so the
// buffer fills by 20 bytes a block and runs short of room about every 20 s of song. The module
// then waits, and the next call finds the buffer played out, as a sound card's would be after
// the wait: one 10 ms wait per 20 s rendered. Its clock counts from the last Flush.
//
// The blocks it records are queued, and the player's own thread hands them to the render's sink
// (writeCapturedFrames), so that the module's play thread never waits for the file system.
#include "player/capture_output.h"

#include <algorithm>
#include <atomic>
#include <utility>
#include <vector>

#include "dsp/output_rate.h"
#include "player/system.h"
#include "player/render_sink.h"

namespace player {

namespace {

constexpr int kBytesPerFrame = 4;
constexpr int kBytesPerSecond = dsp::kOutputRateHz * kBytesPerFrame;
constexpr int kBlockBytes = dsp::kOutputRateHz * 30 / 1000 * kBytesPerFrame;
constexpr int kBufferBytes = 4 * kBlockBytes;
constexpr int kPlayedPerCall = kBlockBytes / 2 - 10;
// While this much is queued for the file, the output has no room, so that the queue stays
// bounded however far the player's thread falls behind.
constexpr size_t kMostQueuedBytes = 8 << 20;

struct Capture {
  std::atomic_flag busy = ATOMIC_FLAG_INIT;
  RenderSink* sink = nullptr;
  int64_t framesWanted = 0;
  bool recording = false;
  bool recordFromFlush = false;
  bool awaitingFlush = false;
  bool paced = false;
  CaptureProgress progress;
  int buffered = 0;
  bool answeredNoRoom = false;
  bool paused = false;
  int clockStartMs = 0;
  int64_t playedBytes = 0;
  int64_t writtenBytes = 0;
  std::vector<char> queued;  // recorded frames not yet in the file
};

Capture capture;

// Holds the capture's state against the other thread: the module calls the output module on
// its play thread while the player looks at the progress on its own.
class CaptureLock {
 public:
  CaptureLock() {
    while (capture.busy.test_and_set(std::memory_order_acquire)) sleepMilliseconds(0);
  }
  ~CaptureLock() { capture.busy.clear(std::memory_order_release); }
};

int msFromBytes(int64_t bytes) { return static_cast<int>(bytes * 1000 / kBytesPerSecond); }

void playOut(int bytes) {
  int played = std::min(bytes, capture.buffered);
  capture.buffered -= played;
  capture.playedBytes += played;
}

void OMBRIX_CDECL configure(HWND) {}
void OMBRIX_CDECL about(HWND) {}
void OMBRIX_CDECL initOutput() {}
void OMBRIX_CDECL quitOutput() {}

int OMBRIX_CDECL openOutput(int sampleRate, int channels, int bitsPerSample, int, int) {
  CaptureLock lock;
  capture.progress.lastActivityUs = monotonicMicroseconds();
  if (sampleRate != dsp::kOutputRateHz || channels != 2 || bitsPerSample != 16) {
    capture.progress.failed = true;
    return -1;
  }
  capture.progress.opened = true;
  capture.buffered = 0;
  capture.answeredNoRoom = false;
  capture.paused = false;
  capture.clockStartMs = 0;
  capture.playedBytes = 0;
  capture.writtenBytes = 0;
  return msFromBytes(kBufferBytes);
}

void OMBRIX_CDECL closeOutput() {}

int OMBRIX_CDECL writeBlock(char* buffer, int length) {
  CaptureLock lock;
  if (length <= 0) return 0;
  capture.buffered = std::min(capture.buffered + length, kBufferBytes);
  capture.writtenBytes += length;
  if (capture.recording && capture.sink != nullptr) {
    int64_t framesLeft = capture.framesWanted - capture.progress.framesRecorded;
    int64_t frames = std::min<int64_t>(length / kBytesPerFrame, framesLeft);
    if (frames > 0) {
      capture.queued.insert(capture.queued.end(), buffer, buffer + frames * kBytesPerFrame);
      capture.progress.framesRecorded += frames;
      capture.progress.lastActivityUs = monotonicMicroseconds();
    }
  }
  return 0;
}

int OMBRIX_CDECL canWrite() {
  CaptureLock lock;
  // A render that starts at a seek target holds the song at its first block until the seek has
  // reached the module: a forward seek replays from where the song stands, so the chip state at
  // the target would otherwise depend on how many blocks the play thread made before it.
  if (capture.paused || capture.awaitingFlush || capture.queued.size() >= kMostQueuedBytes) return 0;
  // A take that holds all its frames records nothing more: the module waits, as on a full sound
  // card, until the player stops it, rather than rendering on for nothing until the player's next
  // look (at 300 times real time, over half a second of music in one 2 ms poll).
  if (capture.recording && capture.progress.framesRecorded >= capture.framesWanted) return 0;
  playOut(capture.answeredNoRoom || !capture.paced ? capture.buffered : kPlayedPerCall);
  int room = kBufferBytes - capture.buffered;
  capture.answeredNoRoom = room < kBlockBytes;
  return room;
}

// A render runs faster than real time, so what was written has played out once it is asked.
int OMBRIX_CDECL isPlaying() {
  CaptureLock lock;
  playOut(capture.buffered);
  return 0;
}

int OMBRIX_CDECL pauseOutput(int pause) {
  CaptureLock lock;
  int previous = capture.paused;
  capture.paused = pause != 0;
  return previous;
}

void OMBRIX_CDECL setVolume(int) {}
void OMBRIX_CDECL setPan(int) {}

void OMBRIX_CDECL flushOutput(int timeMs) {
  CaptureLock lock;
  capture.progress.lastActivityUs = monotonicMicroseconds();
  capture.buffered = 0;
  capture.answeredNoRoom = false;
  capture.clockStartMs = timeMs;
  capture.playedBytes = 0;
  capture.writtenBytes = 0;
  if (capture.recordFromFlush) capture.recording = capture.sink != nullptr;
  capture.awaitingFlush = false;
}

int OMBRIX_CDECL getOutputTime() {
  CaptureLock lock;
  return capture.clockStartMs + msFromBytes(capture.playedBytes);
}

int OMBRIX_CDECL getWrittenTime() {
  CaptureLock lock;
  return capture.clockStartMs + msFromBytes(capture.writtenBytes);
}

char description[] = "Ombrix WAV capture";

host::Out_Module captureModule = {
    0x10,        description, 0,          nullptr,     nullptr,       configure,      about,
    initOutput,  quitOutput,  openOutput, closeOutput, writeBlock,    canWrite,       isPlaying,
    pauseOutput, setVolume,   setPan,     flushOutput, getOutputTime, getWrittenTime,
};

}  // namespace

host::Out_Module* captureOutputModule() { return &captureModule; }

void beginCapture(RenderSink* sink, int64_t framesWanted, bool recordFromFlush, bool paced) {
  CaptureLock lock;
  capture.queued.clear();
  capture.paced = paced;
  capture.sink = sink;
  capture.framesWanted = framesWanted;
  capture.recordFromFlush = recordFromFlush;
  capture.recording = !recordFromFlush;
  capture.awaitingFlush = recordFromFlush;
  capture.progress = CaptureProgress{};
  capture.progress.lastActivityUs = monotonicMicroseconds();
}

CaptureProgress captureProgress() {
  CaptureLock lock;
  return capture.progress;
}

void writeCapturedFrames() {
  std::vector<char> frames;
  RenderSink* sink;
  {
    CaptureLock lock;
    frames.swap(capture.queued);
    sink = capture.sink;
  }
  if (frames.empty() || sink == nullptr) return;
  const bool written = sink->append(frames.data(), frames.size());
  frames.clear();
  CaptureLock lock;
  if (!written) capture.progress.failed = true;
  // The emptied queue's memory is kept for the next blocks.
  if (capture.queued.empty()) capture.queued.swap(frames);
}

void endCapture() {
  writeCapturedFrames();
  CaptureLock lock;
  capture.sink = nullptr;
  capture.recording = false;
}

}  // namespace player
