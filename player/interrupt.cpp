// The interrupt flag, set from the signal handler. Every signal that would end the process
// while a render writes (Ctrl-C, a termination request, the terminal hanging up, a reader of
// the output or of the messages going away) only sets the flag, so that the render removes its
// unfinished WAV file before the player exits. A file grown past the process's size limit
// gives a failed write instead of ending the process.
#include "player/interrupt.h"

#include <csignal>

namespace player {

namespace {

volatile std::sig_atomic_t requested = 0;

extern "C" void onInterrupt(int) { requested = 1; }

}  // namespace

void catchInterrupts() {
  std::signal(SIGINT, onInterrupt);
  std::signal(SIGTERM, onInterrupt);
#ifdef SIGHUP
  std::signal(SIGHUP, onInterrupt);
#endif
#ifdef SIGPIPE
  std::signal(SIGPIPE, onInterrupt);
#endif
#ifdef SIGXFSZ
  std::signal(SIGXFSZ, SIG_IGN);
#endif
}

bool interruptRequested() { return requested != 0; }

}  // namespace player
