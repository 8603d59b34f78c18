// The libao output module. Its buffer holds half a second; the device thread plays it out in
// 10 ms pieces and never runs ahead of real time, also on drivers that do not block (the null
// driver), so that time shown and keys pressed mean the same on every driver.
#include "player/audio_output.h"

#include <ao/ao.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "dsp/output_rate.h"

namespace player {

namespace {

constexpr int kBytesPerFrame = 4;
constexpr int kBytesPerSecond = dsp::kOutputRateHz * kBytesPerFrame;
constexpr size_t kBufferBytes = kBytesPerSecond / 2;
// At 44.1 kHz a second is 176400 bytes, the buffer 88200 and a piece 1764, which is 441 whole
// frames.
constexpr size_t kPieceBytes = kBytesPerSecond / 100;
constexpr auto kIdleWait = std::chrono::milliseconds(5);
constexpr auto kMostAhead = std::chrono::milliseconds(40);

using Clock = std::chrono::steady_clock;

// What the module's calls and the device thread share; every field is read and written under lock.
// The sound waiting to be played is the `filled` bytes from readAt on, wrapping at the end of the
// ring, and filled never exceeds kBufferBytes.
struct Playback {
  std::mutex lock;
  std::vector<char> ring = std::vector<char>(kBufferBytes);
  size_t readAt = 0;
  size_t filled = 0;
  bool paused = false;
  int clockStartMs = 0;
  long long playedBytes = 0;
  long long writtenBytes = 0;
  unsigned generation = 0;  // counts flushes, so a piece taken before one is not counted after
};

Playback playback;
ao_device* device = nullptr;
std::thread deviceThread;
std::atomic<bool> running{false};

// The product is formed in long long: in an int it would overflow after about 12 seconds of sound.
int msFromBytes(long long bytes) { return static_cast<int>(bytes * 1000 / kBytesPerSecond); }

// The caller holds playback.lock. The old bytes stay in the ring but are no longer counted as
// filled.
void clearBuffer() {
  playback.readAt = 0;
  playback.filled = 0;
  ++playback.generation;
}

// Takes the next piece out of the buffer; empty when there is nothing to play.
std::vector<char> takePiece(unsigned& generation) {
  std::lock_guard<std::mutex> hold(playback.lock);
  std::vector<char> piece;
  if (playback.paused || playback.filled == 0) return piece;
  size_t bytes = std::min(kPieceBytes, playback.filled);
  piece.resize(bytes);
  // A piece may wrap: with readAt at 88000, 200 bytes come from the end of the ring and 1564 from
  // its start, and readAt becomes 1564.
  for (size_t i = 0; i < bytes; ++i) piece[i] = playback.ring[(playback.readAt + i) % kBufferBytes];
  playback.readAt = (playback.readAt + bytes) % kBufferBytes;
  playback.filled -= bytes;
  generation = playback.generation;
  return piece;
}

// The device thread's loop. It holds the lock only to take a piece and to count it, not while the
// device plays, so the module's calls don't wait behind a blocking driver.
void playToDevice() {
  Clock::time_point paceStart = Clock::now();
  long long pacedBytes = 0;
  while (running.load()) {
    unsigned generation = 0;
    std::vector<char> piece = takePiece(generation);
    if (piece.empty()) {
      std::this_thread::sleep_for(kIdleWait);
      // The pace starts afresh after a pause or an empty buffer. Otherwise the idle time would
      // count as time owed, and the next pieces would go out in a burst to catch up.
      paceStart = Clock::now();
      pacedBytes = 0;
      continue;
    }
    ao_play(device, piece.data(), static_cast<uint_32>(piece.size()));
    {
      std::lock_guard<std::mutex> hold(playback.lock);
      // A flush during ao_play has already set playedBytes back to 0; counting this older piece
      // would put the new clock 10 ms ahead.
      if (generation == playback.generation)
        playback.playedBytes += static_cast<long long>(piece.size());
    }
    pacedBytes += static_cast<long long>(piece.size());
    // The moment by which everything sent since paceStart has sounded. On a driver that returns at
    // once, five pieces are due at 50 ms, so the thread sleeps until 10 ms after the start and
    // stays 40 ms ahead at most.
    auto due = paceStart + std::chrono::microseconds(pacedBytes * 1000000 / kBytesPerSecond);
    if (due - Clock::now() > kMostAhead) std::this_thread::sleep_until(due - kMostAhead);
  }
}

void OMBRIX_CDECL configure(HWND) {}
void OMBRIX_CDECL about(HWND) {}
void OMBRIX_CDECL initOutput() {}
void OMBRIX_CDECL quitOutput() {}

// Returns the buffer's length in milliseconds, 500, or -1 for a format other than the one the
// device was opened with.
int OMBRIX_CDECL openOutput(int sampleRate, int channels, int bitsPerSample, int, int) {
  if (sampleRate != dsp::kOutputRateHz || channels != 2 || bitsPerSample != 16) return -1;
  std::lock_guard<std::mutex> hold(playback.lock);
  clearBuffer();
  playback.paused = false;
  playback.clockStartMs = 0;
  playback.playedBytes = 0;
  playback.writtenBytes = 0;
  return msFromBytes(kBufferBytes);
}

// Drops what is still buffered. The device and its thread stay up for the next song, until
// closeAudioDevice.
void OMBRIX_CDECL closeOutput() {
  std::lock_guard<std::mutex> hold(playback.lock);
  clearBuffer();
}

int OMBRIX_CDECL writeBlock(char* buffer, int length) {
  std::lock_guard<std::mutex> hold(playback.lock);
  // A negative length is raised to 0 before the cast, which would turn it into a huge size. Only
  // what fits is stored, so the caller asks canWrite first.
  size_t bytes = std::min(static_cast<size_t>(std::max(length, 0)), kBufferBytes - playback.filled);
  for (size_t i = 0; i < bytes; ++i) {
    playback.ring[(playback.readAt + playback.filled + i) % kBufferBytes] = buffer[i];
  }
  playback.filled += bytes;
  playback.writtenBytes += static_cast<long long>(bytes);
  return 0;
}

int OMBRIX_CDECL canWrite() {
  std::lock_guard<std::mutex> hold(playback.lock);
  // A paused output reports no room, so a module that asks before writing holds still as well.
  return playback.paused ? 0 : static_cast<int>(kBufferBytes - playback.filled);
}

int OMBRIX_CDECL isPlaying() {
  std::lock_guard<std::mutex> hold(playback.lock);
  // A piece already taken out for the device no longer counts; a paused buffer with sound in it
  // does.
  return playback.filled > 0;
}

int OMBRIX_CDECL pauseOutput(int pause) {
  std::lock_guard<std::mutex> hold(playback.lock);
  int previous = playback.paused;
  // Takes effect at the next takePiece; a piece already in hand is still played.
  playback.paused = pause != 0;
  return previous;
}

void OMBRIX_CDECL setVolume(int) {}
void OMBRIX_CDECL setPan(int) {}

// Restarts both clocks at timeMs: after a flush to 60000, one full piece played gives 60010. The
// paused state is left as it was.
void OMBRIX_CDECL flushOutput(int timeMs) {
  std::lock_guard<std::mutex> hold(playback.lock);
  clearBuffer();
  playback.clockStartMs = timeMs;
  playback.playedBytes = 0;
  playback.writtenBytes = 0;
}

// Follows the bytes ao_play has been given, so it stands still while paused. getWrittenTime runs
// ahead of it by what is buffered or in the device thread's hands.
int OMBRIX_CDECL getOutputTime() {
  std::lock_guard<std::mutex> hold(playback.lock);
  return playback.clockStartMs + msFromBytes(playback.playedBytes);
}

int OMBRIX_CDECL getWrittenTime() {
  std::lock_guard<std::mutex> hold(playback.lock);
  return playback.clockStartMs + msFromBytes(playback.writtenBytes);
}

char description[] = "Ombrix libao output";

// The entries are matched by position, so their order must be that of the fields of
// host::Out_Module.
host::Out_Module audioModule = {
    0x10,        description, 0,          nullptr,     nullptr,       configure,      about,
    initOutput,  quitOutput,  openOutput, closeOutput, writeBlock,    canWrite,       isPlaying,
    pauseOutput, setVolume,   setPan,     flushOutput, getOutputTime, getWrittenTime,
};

}  // namespace

// Once ao_initialize has run, each failing path calls ao_shutdown itself; after success that is
// left to closeAudioDevice.
bool openAudioDevice(const std::string& driverName, std::string& error) {
  ao_initialize();
  int driver = driverName.empty() ? ao_default_driver_id() : ao_driver_id(driverName.c_str());
  if (driver < 0) {
    error =
        driverName.empty() ? "no sound device found" : "no libao driver named '" + driverName + "'";
    ao_shutdown();
    return false;
  }
  // A file driver (wav, au, raw) would need a file to write, and a render makes one properly.
  ao_info* info = ao_driver_info(driver);
  if (info != nullptr && info->type == AO_TYPE_FILE) {
    error = std::string("libao's ") + info->short_name +
            " driver writes a file, not to a sound device: use ombrix render to write a WAV file";
    ao_shutdown();
    return false;
  }
  ao_sample_format format;
  // Clears the fields not set below too, so that libao finds no stray pointer in them.
  std::memset(&format, 0, sizeof format);
  format.bits = 16;
  format.channels = 2;
  format.rate = dsp::kOutputRateHz;
  format.byte_format = AO_FMT_NATIVE;
  device = ao_open_live(driver, &format, nullptr);
  if (device == nullptr) {
    error = std::string("cannot open the sound device through libao's ") +
            (info != nullptr ? info->short_name : "default") + " driver";
    ao_shutdown();
    return false;
  }
  // Set before the thread starts, as its loop would end at once on finding it false.
  running = true;
  deviceThread = std::thread(playToDevice);
  return true;
}

void closeAudioDevice() {
  // Makes a call without an open device, or a second call, do nothing.
  if (device == nullptr) return;
  running = false;
  // The thread must have ended before the device is closed, since it may still be inside ao_play.
  // It finishes its current piece; what remains in the buffer is not played.
  deviceThread.join();
  ao_close(device);
  device = nullptr;
  ao_shutdown();
}

host::Out_Module* audioOutputModule() { return &audioModule; }

}  // namespace player
