// The word locks of word_lock.h.
#include "platform/word_lock.h"

namespace {
constexpr int kYieldsBeforeSleeping = 64;
}  // namespace

void takeWordLock(volatile LONG* lock) {
  // A failed try writes 0 over the holder's 0, so asking again and again never frees a held lock.
  for (int tries = 0; InterlockedExchange(lock, 0) != 1; ++tries) {
    Sleep(tries < kYieldsBeforeSleeping ? 0 : 1);
  }
}

void releaseWordLock(volatile LONG* lock) { InterlockedExchange(lock, 1); }
