// Exact tick arithmetic. The product ticks * numerator * rate can pass 64 bits (a long song of
// ticks lasting seconds), so it is formed in 128 bits from 32-bit halves and divided by long
// division; the common case, a product that fits 64 bits, divides directly.
#include "song/tick_clock.h"

#include "song/song.h"

namespace song {

namespace {

struct Wide {
  uint64_t high, low;
};

Wide multiply(uint64_t a, uint64_t b) {
  const uint64_t aLow = a & 0xFFFFFFFFu, aHigh = a >> 32;
  const uint64_t bLow = b & 0xFFFFFFFFu, bHigh = b >> 32;
  const uint64_t lowLow = aLow * bLow, lowHigh = aLow * bHigh, highLow = aHigh * bLow;
  const uint64_t middle = (lowLow >> 32) + (lowHigh & 0xFFFFFFFFu) + (highLow & 0xFFFFFFFFu);
  return {aHigh * bHigh + (lowHigh >> 32) + (highLow >> 32) + (middle >> 32),
          (middle << 32) | (lowLow & 0xFFFFFFFFu)};
}

// floor(value / divisor), saturated to UINT64_MAX when the quotient does not fit.
uint64_t divide(Wide value, uint64_t divisor) {
  if (value.high >= divisor) return UINT64_MAX;
  uint64_t remainder = value.high, quotient = 0;
  for (int bit = 63; bit >= 0; --bit) {
    const bool carry = (remainder >> 63) != 0;
    remainder = (remainder << 1) | ((value.low >> bit) & 1);
    quotient <<= 1;
    if (carry || remainder >= divisor) {
      remainder -= divisor;
      quotient |= 1;
    }
  }
  return quotient;
}

uint64_t mulDiv(uint64_t value, uint64_t factor, uint64_t divisor) {
  uint64_t product;
  if (!__builtin_mul_overflow(value, factor, &product)) return product / divisor;
  return divide(multiply(value, factor), divisor);
}

// The second of song time in which `ticks` ticks end: framesAtTick / kOutputRateHz. As
// floor(floor(x) / n) = floor(x / n), that is floor(ticks * numerator / denominator), capped where
// the frames are, at INT64_MAX / kOutputRateHz: one division where the frames take two and a
// third by the rate. Every wait read from a stream asks for it twice.
uint64_t secondAtTick(const TickClock& clock, uint64_t ticks) {
  constexpr uint64_t kLastSecond = uint64_t(INT64_MAX) / dsp::kOutputRateHz;
  const uint64_t seconds = mulDiv(ticks, clock.numerator, clock.denominator);
  return seconds < kLastSecond ? seconds : kLastSecond;
}

}  // namespace

bool tickFitsOneWait(uint32_t numerator, uint32_t denominator) {
  return uint64_t(numerator) * dsp::kOutputRateHz <= uint64_t(kLongestTickFrames) * denominator;
}

TickClock makeTickClock(uint32_t numerator, uint32_t denominator) {
  TickClock clock;
  clock.numerator = numerator != 0 ? numerator : kDefaultTickNumerator;
  clock.denominator = denominator != 0 ? denominator : kDefaultTickDenominator;
  // A wait of n ticks spans at most n * perTick + 1 frames, or exactly n * perTick when a tick
  // is a whole number of frames (the 441 of the default tick), and must fit INT32_MAX.
  const uint64_t framesTimesDenominator = uint64_t(clock.numerator) * dsp::kOutputRateHz;
  uint64_t most;
  if (framesTimesDenominator % clock.denominator == 0) {
    most = INT32_MAX / (framesTimesDenominator / clock.denominator);
  } else {
    most = mulDiv(INT32_MAX - 1, clock.denominator, framesTimesDenominator);
  }
  // A wait's ticks are a signed 32-bit count wherever a command carries them.
  if (most > uint64_t(INT32_MAX)) most = INT32_MAX;
  clock.maxWaitTicks = most > 0 ? uint32_t(most) : 1;
  return clock;
}

int64_t ticksToUnits(const TickClock& clock, uint64_t ticks, uint32_t unitsPerSecond) {
  const uint64_t units =
      mulDiv(ticks, uint64_t(clock.numerator) * unitsPerSecond, clock.denominator);
  return units > uint64_t(INT64_MAX) ? INT64_MAX : int64_t(units);
}

int64_t framesAtTick(const TickClock& clock, uint64_t ticks) {
  return ticksToUnits(clock, ticks, dsp::kOutputRateHz);
}

int32_t msAtTick(const TickClock& clock, uint64_t ticks) {
  const int64_t ms = ticksToUnits(clock, ticks, 1000);
  return ms > INT32_MAX ? INT32_MAX : int32_t(ms);
}

bool waitEndsSecond(const TickClock& clock, uint64_t ticks, uint64_t waitTicks) {
  return secondAtTick(clock, ticks + waitTicks) > secondAtTick(clock, ticks);
}

}  // namespace song
