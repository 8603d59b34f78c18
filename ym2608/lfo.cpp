// LFO register handling (see the header).
#include "ym2608/lfo.h"

#include "ym2608/registers.h"
#include "ym2608/tables.h"

namespace ym2608 {

void lfoReset(Lfo* lfo) {
  lfo->enabled = false;
  lfo->period = kLfoPeriods[0];
  lfo->counter = 0;
  lfo->divider = 0;
}

void lfoWrite(Lfo* lfo, uint8_t data) {
  bool enable = lfoEnableField(data);
  lfo->period = kLfoPeriods[lfoRateField(data)];
  if (enable && !lfo->enabled) lfo->divider = 0;  // counting restarts when it is switched on
  if (!enable) lfo->counter = 0;
  lfo->enabled = enable;
}

}  // namespace ym2608
