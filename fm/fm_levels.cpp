// Each operator's attenuation over a block (see the header).
#include "fm/fm_levels.h"

#include <algorithm>

#include "fm/operator.h"
#include "fm/tables.h"

namespace fm {

namespace {

// The first of the block's ticks from `j` on whose clock `rate` steps by more than 0, or
// clocks.ticks. A rate below 48 can step only when the counter is a multiple of 2^(11 - rate / 4)
// (see EnvelopeClock), and the counters of a block's ticks follow one another, wrapping at a
// multiple of that. On such a multiple the rate is at or above the clock's slowFrom, so its step
// is its pattern's entry alone (0 at counter 0, and on every other multiple for some rates); the
// patterns never hold two 0s in a row, so this looks at two multiples at most. A rate from 48
// steps on every tick.
[[gnu::always_inline]] inline int nextSteppingTick(const BlockClocks& clocks, int j, uint32_t rate) {
  if (rate == 0 || j >= clocks.ticks) return clocks.ticks;
  if (rate >= 48) return j;
  const uint32_t period = 1u << (11 - rate / 4);
  uint32_t counter = clocks.firstTickNumber + static_cast<uint32_t>(j);
  const uint32_t toMultiple = (period - (counter & (period - 1))) & (period - 1);
  counter += toMultiple;
  for (int next = j + static_cast<int>(toMultiple); next < clocks.ticks; next += static_cast<int>(period)) {
    if (envelopeStep(EnvelopeClock{counter & 0xFFF, 0}, rate) != 0) return next;
    counter += period;
  }
  return clocks.ticks;
}

// Runs an SSG-type envelope's cycle check; gives whether it changed the operator (a restart of
// its phase, marked in `restart`, counts).
inline bool cycleMoved(FmOperator* op, uint8_t* restart, unsigned bit) {
  const int32_t level = op->level;
  const EnvelopeState state = op->state;
  const bool inverted = op->inverted;
  if (envelopeSsgCycle(op)) {
    *restart |= bit;
    return true;
  }
  return op->level != level || op->state != state || op->inverted != inverted;
}

// Runs an envelope tick; gives whether it changed the operator.
inline bool tickMoved(FmOperator* op, const EnvelopeClock& clock) {
  const int32_t level = op->level;
  const EnvelopeState state = op->state;
  envelopeTick(op, clock);
  return op->level != level || op->state != state;
}

}  // namespace

// Without an SSG-type envelope an operator's envelope depends on nothing the sample loop does,
// so it runs through the block's ticks on its own, writing the attenuation each sample hears
// (as attenuationIndex() gives it): a tick takes effect on its own sample. Only the ticks on
// which the rate in force steps are run. A tick on which it does not step changes nothing once
// the tick's transitions have run, and those change nothing more until the level moves: so they
// run on the block's first tick and on the tick after each move, and the ticks between are
// passed over. A step that leaves the level as it was leaves the operator where nothing moves it
// again before a write: an attack of rate 62 or 63 short of 0, which makes no progress, or a
// level held at 1023 outside the attack, which every chip either holds in the state it is in or
// forces into release there at once (kOpnForcedOffLevel is below 1023). A level that holds still
// through the block is written to the whole block, once, and `held` remembers it.
uint32_t envelopeLevels(FmOperator* op, const BlockClocks& clocks, int run, uint32_t* levels, uint32_t* held) {
  int from = 0;
  uint32_t heard = attenuationIndex(op->attenuationBase);
  uint32_t least = heard;
  if (clocks.ticks > 0) envelopeSettle(op);
  for (int j = nextSteppingTick(clocks, 0, op->rate[static_cast<int>(op->state)]); j < clocks.ticks;) {
    const int32_t level = op->level;
    envelopeAdvance(op, tickClock(clocks, j));
    if (op->level == level) break;
    const int tickSample = clocks.firstTick + 3 * j++;
    std::fill(levels + from, levels + tickSample, heard);
    from = tickSample;
    heard = attenuationIndex(op->attenuationBase);
    least = heard < least ? heard : least;
    if (j == clocks.ticks) break;
    envelopeSettle(op);
    const uint32_t rate = op->rate[static_cast<int>(op->state)];
    if (rate < 48) j = nextSteppingTick(clocks, j, rate);
  }
  if (from > 0) {
    std::fill(levels + from, levels + run, heard);
    *held = kFmLevelsVary;
  } else if (*held != heard) {
    std::fill(levels, levels + BlockClocks::kSamples, heard);
    *held = heard;
  }
  return least;
}

// An SSG-type envelope's cycle check runs on every sample, before the tick if one falls on it,
// and may move the level, invert it or restart the phase on any of them. The check reads only
// the level, the state and the inversion, so once it leaves them as they are ("idle") it leaves
// them so on every sample until a tick moves the level: the level then holds up to the next tick
// whose rate steps, once the transitions have run, as for envelopeLevels. The transitions
// themselves leave the check idle: the attack ends at level 0, below the check's threshold, and
// the check treats decay and sustain alike. The envelope still depends on nothing the sample
// loop does; the restarts are handed to it instead of the phase.
uint32_t ssgEnvelopeLevels(FmOperator* op, const BlockClocks& clocks, int run, uint32_t* levels, uint32_t* held,
                           uint8_t* restarts, unsigned bit) {
  uint32_t heard = attenuationIndex(op->attenuationBase);
  uint32_t least = heard;
  bool idle = false;
  for (int n = 0, j = 0; n < run;) {
    if (!idle) {
      idle = !cycleMoved(op, &restarts[n], bit);
      if (j < clocks.ticks && n == clocks.firstTick + 3 * j) {
        if (tickMoved(op, tickClock(clocks, j))) idle = false;
        ++j;
      }
    } else {
      if (j < clocks.ticks) envelopeSettle(op);
      const int tick = nextSteppingTick(clocks, j, op->rate[static_cast<int>(op->state)]);
      const int tickSample = tick < clocks.ticks ? clocks.firstTick + 3 * tick : run;
      std::fill(levels + n, levels + tickSample, heard);
      n = tickSample;
      if (tick == clocks.ticks) break;
      const int32_t level = op->level;
      envelopeAdvance(op, tickClock(clocks, tick));
      idle = op->level == level;
      j = tick + 1;
    }
    heard = attenuationIndex(op->attenuationBase);
    least = heard < least ? heard : least;
    levels[n++] = heard;
  }
  *held = kFmLevelsVary;
  return least;
}

void addTremolo(const BlockClocks& clocks, uint8_t amShift, int run, uint32_t* levels, uint32_t* held) {
  for (int n = 0; n < run; ++n) levels[n] += attenuationIndex(clocks.tremolo[n] >> amShift);
  *held = kFmLevelsVary;
}

}  // namespace fm
