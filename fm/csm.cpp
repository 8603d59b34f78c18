// Timer A and CSM (see the header).
#include "fm/csm.h"

#include "fm/envelope.h"

namespace fm {

namespace {

constexpr int kTimerAOverflow = 1024;

}  // namespace

void timerARun(TimerA* timer, bool run) {
  if (run && !timer->running) timer->count = timer->value;
  timer->running = run;
}

void timerACount(TimerA* timer, int samples) {
  timer->overflowed = false;
  if (!timer->running || samples <= 0) return;
  const int toOverflow = kTimerAOverflow - timer->count;
  if (samples < toOverflow) {
    timer->count = static_cast<uint16_t>(timer->count + samples);
    return;
  }
  // After the first overflow the timer runs whole periods from its value.
  const int period = kTimerAOverflow - timer->value;
  const int past = (samples - toOverflow) % period;
  timer->count = static_cast<uint16_t>(timer->value + past);
  timer->overflowed = past == 0;
}

int csmStretch(FmEngine* fm, uint8_t channels, int most) {
  const bool keyed = fm->csmMode && fm->timerA.overflowed;
  if (keyed || fm->csmKeyed) {
    for (int index = 0; index < kFmMostChannels; ++index) {
      if (!(channels & (1 << index))) continue;
      for (FmOperator& op : fm->channel[index].op) envelopeSetKey(&op, op.keyOn, keyed);
    }
  }
  fm->csmKeyed = keyed;
  fm->timerA.overflowed = false;
  // A key-on lasts one sample; otherwise the stretch ends on the sample the timer overflows.
  if (keyed) return 1;
  if (!fm->csmMode || !fm->timerA.running) return most;
  const int toOverflow = kTimerAOverflow - fm->timerA.count;
  return toOverflow < most ? toOverflow : most;
}

}  // namespace fm
