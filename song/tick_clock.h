// Song time of an S98 stream in exact integers: a tick lasts numerator/denominator seconds, and
// the frame (44.1 kHz) and millisecond positions of a tick count are computed from the whole
// count each time, never summed wait by wait, so that nothing drifts however long a song plays.
#pragma once
#include <cstdint>

namespace song {

struct TickClock {
  uint32_t numerator;    // seconds of one tick: numerator / denominator, both above 0
  uint32_t denominator;
  uint32_t maxWaitTicks;  // the longest single wait, so that its frames fit a signed 32-bit count
};

// The tick of a version 0 file, and of any later file whose header leaves it 0/0: 10 ms, exactly
// 441 frames.
constexpr uint32_t kDefaultTickNumerator = 10;
constexpr uint32_t kDefaultTickDenominator = 1000;

// The most frames one tick may last: with the one frame more that a tick of no whole number of
// frames may span, a wait of one tick stays within INT32_MAX frames. That is 48,695.77 s; a
// longer tick would make the frames of a single wait overflow.
constexpr int64_t kLongestTickFrames = INT32_MAX - 1;

// Whether a tick of numerator/denominator seconds (both above 0) lasts kLongestTickFrames or less.
bool tickFitsOneWait(uint32_t numerator, uint32_t denominator);

// A clock for the header's tick fields; 0 in either stands for the default's value.
TickClock makeTickClock(uint32_t numerator, uint32_t denominator);

// floor(ticks * numerator * rate / denominator), at most INT64_MAX.
int64_t ticksToUnits(const TickClock& clock, uint64_t ticks, uint32_t unitsPerSecond);
// Frames at 44.1 kHz from time 0 to the end of `ticks` ticks.
int64_t framesAtTick(const TickClock& clock, uint64_t ticks);
// Whether a wait of `waitTicks` ticks from `ticks` ends in a later second of song time: song time
// is cut into seconds of 44,100 output frames, starting at time 0.
bool waitEndsSecond(const TickClock& clock, uint64_t ticks, uint64_t waitTicks);
// Milliseconds from time 0 to the end of `ticks` ticks, at most INT32_MAX.
int32_t msAtTick(const TickClock& clock, uint64_t ticks);

}  // namespace song
