// Locks held in one 32-bit word, 1 while free: the module-wide locks, which must work from the
// moment the module is loaded, with nothing to set up or tear down. Taken by an atomic exchange
// with 0; a caller that finds the lock held yields a few times, then sleeps a millisecond at a
// time, so that waiting behind a long holder (a Play that loads a large file) costs no CPU.
#pragma once
#include "platform/win32.h"

void takeWordLock(volatile LONG* lock);
void releaseWordLock(volatile LONG* lock);
