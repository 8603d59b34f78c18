// The playback entry points the host calls on its own thread, and the requests they post to the
// PlayThread: start a song, stop it, seek, pause, and pass volume, pan and time to the output.
//
// A host should make these calls one at a time. One that calls Play, Stop or Quit on several
// threads at once would start a second PlayThread on the one chip, or lose a thread's handle, so
// those three are serialised among themselves by playControlLock: each runs whole, from its stop
// request to the thread's end (and, for Play, to the new thread's handle being stored), before the
// next begins, and at most one PlayThread exists whatever the host does.
#include "host/playback.h"

#include "host/file_info.h"
#include "host/in_module.h"
#include "host/module_state.h"
#include "platform/word_lock.h"
#include "song/song.h"
#include "song/song_info.h"

namespace host {

std::atomic<HANDLE> playThreadHandle{nullptr};
std::atomic<HANDLE> wakeEvent{nullptr};
std::atomic<uint32_t> requestFlags{0};
std::atomic<int32_t> seekTarget{0};

namespace {

std::atomic<int32_t> pausedFlag{0};
std::atomic<int32_t> songLengthMs{0};
// postRequest calls between their reading of wakeEvent and their pulse of it.
std::atomic<int32_t> wakeEventUsers{0};
// Held by Play, Stop and Quit for their whole run; 1 while free.
volatile LONG playControlLock = 1;

}  // namespace

// The OR publishes seekTarget to the thread that sees the bit. wakeEventUsers and wakeEvent are
// sequentially consistent with closeWakeEvent's exchange and check, so either this call sees the
// event withdrawn or the closing thread sees this call still holding it.
void postRequest(uint32_t bit) {
  requestFlags.fetch_or(1u << bit, std::memory_order_release);
  wakeEventUsers.fetch_add(1, std::memory_order_seq_cst);
  HANDLE event = wakeEvent.load(std::memory_order_seq_cst);
  if (event != nullptr) PulseEvent(event);
  wakeEventUsers.fetch_sub(1, std::memory_order_seq_cst);
}

void closeWakeEvent() {
  HANDLE event = wakeEvent.exchange(nullptr, std::memory_order_seq_cst);
  if (event == nullptr) return;
  while (wakeEventUsers.load(std::memory_order_seq_cst) != 0) Sleep(0);
  CloseHandle(event);
}

void waitForPlayThreadEnd() {
  HANDLE thread = playThreadHandle.load(std::memory_order_acquire);
  if (thread == nullptr) return;
  WaitForSingleObject(thread, INFINITE);
  playThreadHandle.store(nullptr, std::memory_order_release);
  CloseHandle(thread);
}

namespace {
// Play's work, while playControlLock is held.
int startPlayback(const char* fileName) {
  if (fileName == nullptr) fileName = "";
  postRequest(kStopRequestBit);
  waitForPlayThreadEnd();
  requestFlags.store(0, std::memory_order_relaxed);
  pausedFlag.store(0, std::memory_order_relaxed);
  setPlayingFile(fileName);
  nameFile(fileName);

  // The file is read once: the song loaded here gives the length and is then played by the
  // thread, which owns it from its start (null when the file cannot be loaded: the thread then
  // ends as at the end of a song).
  song::Song* song = song::loadSong(fileName, moduleState.settings.songs);
  songLengthMs.store(song != nullptr ? song::measureSongLengths(song).fullMs : 0, std::memory_order_relaxed);

  DWORD threadId = 0;
  HANDLE thread = CreateThread(nullptr, 0, PlayThread, song, 0, &threadId);
  if (thread == nullptr) {
    if (song != nullptr) song->player.destroy(song);
    setPlayingFile(nullptr);
    OutputDebugStringA("Error Creating PlayThread");
    return 1;
  }
  playThreadHandle.store(thread, std::memory_order_release);
  return 0;
}
}  // namespace

int Play(const char* fileName) {
  takeWordLock(&playControlLock);
  const int result = startPlayback(fileName);
  releaseWordLock(&playControlLock);
  return result;
}

void stopPlayback() {
  takeWordLock(&playControlLock);
  postRequest(kStopRequestBit);
  waitForPlayThreadEnd();
  setPlayingFile(nullptr);
  releaseWordLock(&playControlLock);
}

void Stop() { stopPlayback(); }

void Pause() {
  pausedFlag.store(1, std::memory_order_relaxed);
  inModule.outMod->Pause(1);
}

void UnPause() {
  pausedFlag.store(0, std::memory_order_relaxed);
  inModule.outMod->Pause(0);
}

int IsPaused() { return pausedFlag.load(std::memory_order_relaxed); }

int GetLength() { return songLengthMs.load(std::memory_order_relaxed); }

int GetOutputTime() { return inModule.outMod->GetOutputTime(); }

void SetOutputTime(int timeMs) {
  seekTarget.store(timeMs, std::memory_order_relaxed);
  postRequest(kSeekRequestBit);
}

void SetVolume(int volume) { inModule.outMod->SetVolume(volume); }

void SetPan(int pan) { inModule.outMod->SetPan(pan); }

}  // namespace host
