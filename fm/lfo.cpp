// LFO register handling (see the header).
#include "fm/lfo.h"

#include "fm/fm_registers.h"
#include "fm/tables.h"

namespace fm {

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

}  // namespace fm
