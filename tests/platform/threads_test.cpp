// The thread and event stand-ins: only plain creation, a thread closing its own handle, waits
// that return once the thread has gone, thread priorities, manual-reset events with PulseEvent's
// semantics, waits with a time-out.
#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <thread>

#include "platform/win32.h"

namespace {

struct Shared {
  std::atomic<int> ran{0};
  std::atomic<HANDLE> ownHandle{nullptr};
  std::atomic<int> priority{-999};
  HANDLE event = nullptr;
  std::atomic<DWORD> waitResult{0xDEAD};
};

DWORD countRun(LPVOID argument) {
  static_cast<Shared*>(argument)->ran.fetch_add(1);
  return 0;
}

TEST(Threads, OnlyThreadsThatStartAtOnceAreMade) {
  Shared shared;
  const DWORD kCreateSuspended = 0x4;
  EXPECT_EQ(CreateThread(nullptr, 0, countRun, &shared, kCreateSuspended, nullptr), nullptr);
  DWORD id = 0;
  HANDLE thread = CreateThread(nullptr, 0, countRun, &shared, 0, &id);
  ASSERT_NE(thread, nullptr);
  EXPECT_NE(id, 0u);
  EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(shared.ran.load(), 1);
  EXPECT_NE(CloseHandle(thread), 0);
}

DWORD closeOwnHandleAndRecordPriority(LPVOID argument) {
  Shared* shared = static_cast<Shared*>(argument);
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST);
  shared->priority.store(GetThreadPriority(GetCurrentThread()));
  HANDLE own;
  while ((own = shared->ownHandle.load()) == nullptr) Sleep(0);
  CloseHandle(own);
  shared->ran.store(1);
  return 0;
}

TEST(Threads, ThreadCanCloseItsOwnHandleAndKeepsItsPriority) {
  Shared shared;
  HANDLE thread = CreateThread(nullptr, 0, closeOwnHandleAndRecordPriority, &shared, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  shared.ownHandle.store(thread);
  while (shared.ran.load() == 0) Sleep(1);
  EXPECT_EQ(shared.priority.load(), THREAD_PRIORITY_HIGHEST);
}

// A wait on a thread returns only once the system thread has gone, for every waiter: then the
// thread's last step (here a thread-specific value's destructor, which the C library runs as the
// thread leaves) has been taken.
std::atomic<int> threadsLeft{0};
void countLeaving(void*) { threadsLeft.fetch_add(1); }

DWORD leaveWithADestructor(LPVOID argument) {
  pthread_setspecific(*static_cast<pthread_key_t*>(argument), &threadsLeft);
  return 0;
}

TEST(Threads, EveryWaitReturnsOnlyOnceTheThreadHasGone) {
  pthread_key_t key;
  ASSERT_EQ(pthread_key_create(&key, countLeaving), 0);
  for (int round = 0; round < 200; ++round) {
    threadsLeft = 0;
    HANDLE thread = CreateThread(nullptr, 0, leaveWithADestructor, &key, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    std::atomic<int> seenByOther{-1};
    std::thread other([&] {
      WaitForSingleObject(thread, INFINITE);
      seenByOther = threadsLeft.load();
    });
    ASSERT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(threadsLeft.load(), 1);
    other.join();
    EXPECT_EQ(seenByOther.load(), 1);
    CloseHandle(thread);
  }
  pthread_key_delete(key);
}

TEST(Events, OnlyManualResetEventsAreMade) {
  EXPECT_EQ(CreateEventA(nullptr, 0, 0, nullptr), nullptr);
  HANDLE event = CreateEventA(nullptr, 1, 0, nullptr);
  ASSERT_NE(event, nullptr);
  CloseHandle(event);
}

TEST(Events, AnEventMadeSignalledStaysSoUntilPulsed) {
  HANDLE event = CreateEventA(nullptr, 1, 0, nullptr);
  EXPECT_EQ(WaitForSingleObject(event, 10), WAIT_TIMEOUT);
  CloseHandle(event);
  HANDLE signalled = CreateEventA(nullptr, 1, 1, nullptr);
  EXPECT_EQ(WaitForSingleObject(signalled, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(signalled, 0), WAIT_OBJECT_0);
  PulseEvent(signalled);  // a pulse also resets a signalled event
  EXPECT_EQ(WaitForSingleObject(signalled, 0), WAIT_TIMEOUT);
  CloseHandle(signalled);
}

TEST(Events, PulseWithoutWaiterIsLost) {
  HANDLE event = CreateEventA(nullptr, 1, 0, nullptr);
  PulseEvent(event);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
  CloseHandle(event);
}

DWORD waitForever(LPVOID argument) {
  Shared* shared = static_cast<Shared*>(argument);
  shared->waitResult.store(WaitForSingleObject(shared->event, INFINITE));
  return 0;
}

TEST(Events, PulseWakesTheWaiterAndLeavesTheEventUnsignalled) {
  Shared shared;
  shared.event = CreateEventA(nullptr, 1, 0, nullptr);
  HANDLE thread = CreateThread(nullptr, 0, waitForever, &shared, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  // A pulse reaches only a thread already waiting: pulse until the waiter has been woken.
  for (int i = 0; i < 5000 && WaitForSingleObject(thread, 0) == WAIT_TIMEOUT; ++i) {
    PulseEvent(shared.event);
    Sleep(1);
  }
  EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(shared.waitResult.load(), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(shared.event, 0), WAIT_TIMEOUT);
  CloseHandle(thread);
  CloseHandle(shared.event);
}

TEST(Interlocked, ExchangeGivesTheOldValue) {
  volatile LONG word = 5;
  EXPECT_EQ(InterlockedExchange(&word, -7), 5);
  EXPECT_EQ(word, -7);
}

}  // namespace
