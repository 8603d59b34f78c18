// A channel's counter and output flip-flop. The counter counts down once per step of the chip
// (clock / 16); when it runs out it reloads and the flip-flop toggles, so a tone of period N
// makes a square of 2N steps. A period written meanwhile takes effect at the next reload.
#pragma once
#include <cstdint>

#include "sn76489/variant.h"

namespace sn76489 {

struct Divider {
  uint16_t count;  // steps until the counter runs out: 1 to 1024
  uint8_t high;    // the flip-flop, 0 or 1
};

// What the counter reloads with, and whether the flip-flop then stays high instead of toggling.
struct Reload {
  uint16_t steps;
  bool holdsHigh;
};

// A tone channel's reload for the period in its register, on the given version of the chip.
inline Reload toneReload(uint16_t period, const VariantTraits& traits) {
  if (period == 0) return {traits.periodZero, traits.holdsShortPeriods};
  return {period, period == 1 && traits.holdsShortPeriods};
}

// The counter has run out: it reloads and the flip-flop moves. True when the flip-flop goes
// from low to high, the end of a full cycle, when a noise shift register fed by it shifts.
inline bool runOut(Divider* divider, Reload reload) {
  const uint8_t wasHigh = divider->high;
  divider->count = reload.steps;
  divider->high = reload.holdsHigh ? 1 : wasHigh ^ 1;
  return !wasHigh && divider->high;
}

}  // namespace sn76489
