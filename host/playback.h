// Playback control shared by the entry points and the play thread: the module-wide words the
// host's thread and the PlayThread meet through, the request bits, and the internal operations.
#pragma once
#include <atomic>
#include <cstdint>

#include "platform/win32.h"

namespace host {

constexpr uint32_t kStopRequestBit = 0;
constexpr uint32_t kSeekRequestBit = 1;
constexpr uint32_t kStopRequest = 1u << kStopRequestBit;
constexpr uint32_t kSeekRequest = 1u << kSeekRequestBit;

// The handle of the last PlayThread started, from its creation until the host's thread has
// waited for it to end and closed it; null when there is none.
extern std::atomic<HANDLE> playThreadHandle;
// The running thread's manual-reset event, pulsed to cut its 10 ms waits short.
extern std::atomic<HANDLE> wakeEvent;
// Requests pending for the thread: kStopRequest, kSeekRequest.
extern std::atomic<uint32_t> requestFlags;
// The song time in ms the pending seek goes to; published by setting kSeekRequest.
extern std::atomic<int32_t> seekTarget;

// Seven thread priorities, picked by the song's priorityIndex.
extern const int threadPriorityTable[7];

// Sets request bit `bit` and wakes the thread if it is waiting.
void postRequest(uint32_t bit);
// Posts a stop, waits for the thread to end, and names no file as playing: Stop and Quit. Runs
// whole before or after any other Play, Stop or Quit (playback.cpp).
void stopPlayback();
// Returns once no PlayThread exists: waits on the thread's handle until the system thread has
// ended, so that none of the module's code still runs on it, then closes the handle.
void waitForPlayThreadEnd();
// Closes the thread's wake event. A request being posted at this moment still pulses a live
// event: the handle is withdrawn first, and closed only when no postRequest holds it any more.
void closeWakeEvent();

// Plays the song Play loaded (a song::Song*, null for a file that could not be loaded), which it
// destroys at its end.
DWORD WINAPI PlayThread(LPVOID loadedSong);

// The playback entry points placed in the input-module record.
int Play(const char* fileName);
void Pause();
void UnPause();
int IsPaused();
void Stop();
int GetLength();
int GetOutputTime();
void SetOutputTime(int timeMs);
void SetVolume(int volume);
void SetPan(int pan);

}  // namespace host
