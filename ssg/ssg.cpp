// SSG block: tone, noise and envelope counters clocked by the SSG tick, the mixer and the
// logarithmic level DAC, and the sampling of the ticks into FM-rate output, in runs wherever the
// output cannot change. One generator for both variants: the variant's traits give the
// envelope's steps per ramp and their length, and the DAC the levels play through.
#include "ssg/ssg.h"

#include <cstring>

#include "dsp/level_scale.h"
#include "ssg/ssg_registers.h"

namespace ssg {

namespace {

constexpr uint32_t kResetTicksPerFourSamples = 9;

// Register fields; a period of 0 counts as 1.
uint32_t tonePeriod(const Ssg* ssg, int channel) {
  uint32_t period = ssgTonePeriodField(ssg->registers[2 * channel], ssg->registers[2 * channel + 1]);
  return period ? period : 1;
}
uint32_t noisePeriod(const Ssg* ssg) {
  uint32_t period = ssgNoisePeriodField(ssg->registers[kSsgNoisePeriodRegister]);
  return period ? period : 1;
}
uint8_t mixer(const Ssg* ssg) { return ssg->registers[kSsgMixerRegister]; }
uint8_t level(const Ssg* ssg, int channel) { return ssg->registers[kSsgLevelRegisters + channel]; }
uint8_t shape(const Ssg* ssg) { return ssg->registers[kSsgEnvelopeShapeRegister]; }
bool toneDisabled(const Ssg* ssg, int channel) { return ssgToneOffField(mixer(ssg), channel); }
bool noiseDisabled(const Ssg* ssg, int channel) { return ssgNoiseOffField(mixer(ssg), channel); }
bool usesEnvelope(const Ssg* ssg, int channel) { return ssgEnvelopeLevelField(level(ssg, channel)); }
uint32_t fixedLevel(const Ssg* ssg, int channel) { return ssgFixedLevelField(level(ssg, channel)); }
uint32_t envelopePeriod(const Ssg* ssg) {
  uint32_t period = ssg->registers[kSsgEnvelopePeriodLow] |
                    ssg->registers[kSsgEnvelopePeriodLow + 1] << 8;
  return period ? period : 1;
}
bool envelopeContinues(const Ssg* ssg) { return ssgShapeContinues(shape(ssg)); }
bool envelopeAttacks(const Ssg* ssg) { return ssgShapeAttacks(shape(ssg)); }
bool envelopeAlternates(const Ssg* ssg) { return ssgShapeAlternates(shape(ssg)); }
bool envelopeHolds(const Ssg* ssg) { return ssgShapeHolds(shape(ssg)); }

void restartEnvelope(Ssg* ssg) {
  ssg->envelopeStep = 0;
  ssg->envelopeRising = envelopeAttacks(ssg);
  ssg->envelopeHeld = false;
}

// The variant's steps per envelope ramp, which are also its DAC's levels.
uint32_t rampSteps(const Ssg* ssg) { return variantTraits(ssg->variant).levels; }

void stepEnvelope(Ssg* ssg) {
  if (ssg->envelopeHeld) return;
  if (++ssg->envelopeStep < rampSteps(ssg)) return;
  // End of a ramp: stop at 0, hold at an end, or start the next ramp.
  ssg->envelopeStep = 0;
  if (!envelopeContinues(ssg)) {
    ssg->envelopeHeld = true;
    ssg->envelopeHeldLevel = 0;
  } else if (envelopeHolds(ssg)) {
    ssg->envelopeHeld = true;
    const bool endsHigh = envelopeAttacks(ssg) != envelopeAlternates(ssg);
    ssg->envelopeHeldLevel = endsHigh ? static_cast<uint8_t>(rampSteps(ssg) - 1) : 0;
  } else if (envelopeAlternates(ssg)) {
    ssg->envelopeRising = !ssg->envelopeRising;
  }
}

uint32_t envelopeLevel(const Ssg* ssg) {
  if (ssg->envelopeHeld) return ssg->envelopeHeldLevel;
  return ssg->envelopeRising ? ssg->envelopeStep : rampSteps(ssg) - 1 - ssg->envelopeStep;
}

constexpr uint32_t kAllChannels = (1u << kSsgChannels) - 1;

// The registers as one call of ssgGenerate uses them: they cannot change within it.
struct SsgSetup {
  uint32_t tonePeriod[kSsgChannels];
  uint32_t noiseTicks;  // ticks per noise shift: two noise periods
  uint32_t envelopePeriod;  // ticks per envelope step: the variant's periods per step
  bool toneGates[kSsgChannels], noiseGates[kSsgChannels], followsEnvelope[kSsgChannels];
  int32_t fixedAmplitude[kSsgChannels];  // of the fixed level; 0 for a channel on the envelope
  // Channels as bit masks (bit k: channel k): those whose tone or noise is gated off, so that it
  // holds them open. For each set of channels that are high, the sum of their fixed amplitudes
  // and how many of them follow the envelope.
  uint32_t toneOpen, noiseOpen;
  uint32_t fixedSum[kAllChannels + 1];
  uint32_t envelopeChannels[kAllChannels + 1];
  bool toneHeard[kSsgChannels];  // the tone's edges can change the output
  bool noiseHeard;               // so can the noise's steps
  // The noise's walk takes the samples where only the noise moves (walkNoise): heard, and
  // shifting more often than every three samples. It pays a sample at a time where the runs pay
  // a change at a time; a shift changes the bit half the time, so with shifts further apart the
  // runs between changes are long enough to cost less.
  bool noiseWalks;
  bool envelopeHeard;            // and the envelope's steps, while it is not held
};

// The registers decoded for one call. A fixed level v sits on the variant's DAC at
// (v + 1) x levelsPerVolume - 1 (level 0 is silence).
SsgSetup decode(const Ssg* ssg) {
  const VariantTraits& traits = variantTraits(ssg->variant);
  SsgSetup setup{};
  setup.noiseTicks = 2 * noisePeriod(ssg);
  setup.envelopePeriod = envelopePeriod(ssg) * traits.periodsPerStep;
  for (int channel = 0; channel < kSsgChannels; ++channel) {
    setup.tonePeriod[channel] = tonePeriod(ssg, channel);
    setup.toneGates[channel] = !toneDisabled(ssg, channel);
    setup.noiseGates[channel] = !noiseDisabled(ssg, channel);
    setup.followsEnvelope[channel] = usesEnvelope(ssg, channel);
    uint32_t level = fixedLevel(ssg, channel);
    setup.fixedAmplitude[channel] =
        setup.followsEnvelope[channel] || !level ? 0 : ssg->levels[(level + 1) * traits.levelsPerVolume - 1];
    bool audible = setup.followsEnvelope[channel] || setup.fixedAmplitude[channel] != 0;
    setup.toneHeard[channel] = audible && setup.toneGates[channel];
    setup.noiseHeard = setup.noiseHeard || (audible && setup.noiseGates[channel]);
    setup.envelopeHeard = setup.envelopeHeard || setup.followsEnvelope[channel];
    setup.toneOpen |= static_cast<uint32_t>(!setup.toneGates[channel]) << channel;
    setup.noiseOpen |= static_cast<uint32_t>(!setup.noiseGates[channel]) << channel;
  }
  setup.noiseWalks = setup.noiseHeard && 4 * setup.noiseTicks < 3 * ssg->ticksPerFourSamples;
  for (uint32_t high = 0; high <= kAllChannels; ++high) {
    for (int channel = 0; channel < kSsgChannels; ++channel) {
      if (!(high >> channel & 1)) continue;
      setup.fixedSum[high] += static_cast<uint32_t>(setup.fixedAmplitude[channel]);
      setup.envelopeChannels[high] += setup.followsEnvelope[channel];
    }
  }
  return setup;
}

// The 17-bit noise shifter: the new bit 16 is bit 0 XOR bit 3.
void shiftNoise(Ssg* ssg) {
  uint32_t feedback = (ssg->noiseShifter ^ ssg->noiseShifter >> 3) & 1;
  ssg->noiseShifter = ssg->noiseShifter >> 1 | feedback << 16;
}

// The mixed output of the counters as they stand, of the channels not in `muted` (bit k:
// channel k): 2/3 of the sum of the levels of the channels that are high. The sum is that of at
// most three levels of at most kSsgLevelCeiling (2^30 - 1), so it fits 32 bits unsigned, and
// floor(2s / 3) = s - ceil(s / 3) keeps it there: 32-bit targets need no 64-bit division.
// `noiseHigh` is the noise bit the output is taken at: the shifter's own for the output as the
// counters stand.
uint32_t outputWithNoise(const Ssg* ssg, const SsgSetup& setup, uint8_t muted, bool noiseHigh) {
  uint32_t tones = 0;
  for (int channel = 0; channel < kSsgChannels; ++channel) tones |= static_cast<uint32_t>(ssg->toneHigh[channel]) << channel;
  const uint32_t noise = noiseHigh ? kAllChannels : setup.noiseOpen;
  const uint32_t high = (tones | setup.toneOpen) & noise & ~static_cast<uint32_t>(muted) & kAllChannels;
  uint32_t sum = setup.fixedSum[high];
  if (setup.envelopeChannels[high])
    sum += setup.envelopeChannels[high] * static_cast<uint32_t>(ssg->levels[envelopeLevel(ssg)]);
  return sum - (sum + 2) / 3;
}

uint32_t output(const Ssg* ssg, const SsgSetup& setup, uint8_t muted) {
  return outputWithNoise(ssg, setup, muted, ssg->noiseShifter & 1);
}

// One SSG tick: every counter moves on.
void tick(Ssg* ssg, const SsgSetup& setup) {
  for (int channel = 0; channel < kSsgChannels; ++channel) {
    if (++ssg->toneCount[channel] >= setup.tonePeriod[channel]) {
      ssg->toneCount[channel] = 0;
      ssg->toneHigh[channel] ^= 1;
    }
  }
  // The noise shifter moves once every two noise periods.
  if (++ssg->noiseCount >= setup.noiseTicks) {
    ssg->noiseCount = 0;
    shiftNoise(ssg);
  }
  if (++ssg->envelopeCount >= setup.envelopePeriod) {
    ssg->envelopeCount = 0;
    stepEnvelope(ssg);
  }
}

// Ticks until a counter that restarts once it reaches `period` restarts next: the restart
// happens on that tick.
uint32_t ticksToRestart(uint32_t count, uint32_t period) { return count + 1 >= period ? 1 : period - count; }

// Moves a counter on by `ticks` ticks, exactly as ticking it one by one would; gives the number
// of restarts.
uint32_t advanceCounter(uint32_t count, uint32_t period, uint32_t ticks, uint32_t* advanced) {
  const uint32_t untilFirst = ticksToRestart(count, period);
  if (ticks < untilFirst) {
    *advanced = count + ticks;
    return 0;
  }
  const uint32_t afterFirst = ticks - untilFirst;
  *advanced = afterFirst % period;
  return 1 + afterFirst / period;
}

// The tones and the envelope moved on by `ticks` ticks at once, to the state ticking would reach.
void advanceTonesAndEnvelope(Ssg* ssg, const SsgSetup& setup, uint32_t ticks) {
  if (ticks == 0) return;
  uint32_t advanced;
  for (int channel = 0; channel < kSsgChannels; ++channel) {
    const uint32_t restarts = advanceCounter(ssg->toneCount[channel], setup.tonePeriod[channel], ticks, &advanced);
    ssg->toneCount[channel] = static_cast<uint16_t>(advanced);
    ssg->toneHigh[channel] ^= restarts & 1;
  }
  for (uint32_t steps = advanceCounter(ssg->envelopeCount, setup.envelopePeriod, ticks, &advanced);
       steps > 0 && !ssg->envelopeHeld; --steps) {
    stepEnvelope(ssg);
  }
  ssg->envelopeCount = advanced;
}

// Every counter moved on by `ticks` ticks at once, to the state ticking would reach.
void advance(Ssg* ssg, const SsgSetup& setup, uint32_t ticks) {
  if (ticks == 0) return;
  uint32_t advanced;
  for (uint32_t shifts = advanceCounter(ssg->noiseCount, setup.noiseTicks, ticks, &advanced); shifts > 0; --shifts)
    shiftNoise(ssg);
  ssg->noiseCount = static_cast<uint16_t>(advanced);
  advanceTonesAndEnvelope(ssg, setup, ticks);
}

// The most ticks taken as steady at once. A longer steady stretch (a silent SSG, or nothing
// heard that moves) ends there as if it changed: its next sample is worked out tick by tick,
// which gives the same value, and the next stretch starts. The bound keeps the run arithmetic of
// generateSamples in 32 bits (4 x the horizon, plus a balance under 4, is far below 2^32) and
// costs one sample ticked one by one every few minutes of such a stretch.
constexpr uint32_t kSteadyHorizon = uint32_t{1} << 24;

// Ticks from now through which nothing but the noise can change the output: the tick before the
// first tone edge of a heard tone or envelope step of an envelope in use, at most kSteadyHorizon.
uint32_t ticksBeforeToneOrEnvelope(const Ssg* ssg, const SsgSetup& setup) {
  uint32_t change = kSteadyHorizon + 1;
  for (int channel = 0; channel < kSsgChannels; ++channel) {
    if (setup.toneHeard[channel]) {
      uint32_t edge = ticksToRestart(ssg->toneCount[channel], setup.tonePeriod[channel]);
      change = edge < change ? edge : change;
    }
  }
  if (setup.envelopeHeard && !ssg->envelopeHeld) {
    uint32_t step = ticksToRestart(ssg->envelopeCount, setup.envelopePeriod);
    change = step < change ? step : change;
  }
  return change - 1;
}

// Ticks from now through which the output stays what it is: the tick before the first that can
// change it (a tone edge of a heard tone, a noise step to a different bit, an envelope step of
// an envelope in use), at most kSteadyHorizon. The shifter's next 16 outputs are already in it,
// bits 1 to 16; further on, the step after them is taken as a change.
uint32_t steadyTicks(const Ssg* ssg, const SsgSetup& setup) {
  uint32_t change = ticksBeforeToneOrEnvelope(ssg, setup) + 1;
  if (setup.noiseHeard) {
    uint32_t differs = (ssg->noiseShifter ^ ssg->noiseShifter >> 1) & 0xFFFF, shifts = 1;
    while (shifts < 16 && !(differs & 1)) {
      differs >>= 1;
      ++shifts;
    }
    uint32_t step = ticksToRestart(ssg->noiseCount, setup.noiseTicks) + (shifts - 1) * setup.noiseTicks;
    change = step < change ? step : change;
  }
  return change - 1;
}

// The variant's DAC scaled by the section volume; the entries past its levels stay 0.
void buildLevels(Ssg* ssg) {
  const VariantTraits& traits = variantTraits(ssg->variant);
  std::memset(ssg->levels, 0, sizeof ssg->levels);
  for (int level = 0; level < traits.levels; ++level)
    ssg->levels[level] = dsp::scaleLevelByAmount(traits.amplitudes[level], ssg->volumeAmount, kSsgLevelCeiling);
}

// The mean of `ticks` tick values summing to `sum`, rounded to nearest with halves up. The
// values are below 2^31, so a sum of three or more can pass 32 bits only when the section volume
// lifts the levels far above the DAC's own: below that, a 32-bit division, which a 32-bit
// target does without a call to its 64-bit helper.
uint32_t roundedMean(uint64_t sum, uint32_t ticks) {
  const uint64_t rounded = sum + ticks / 2;
  return rounded >> 32 == 0 ? static_cast<uint32_t>(rounded) / ticks : static_cast<uint32_t>(rounded / ticks);
}

// The sums of a sample's tick values, each side.
struct TickSums {
  uint64_t left, right;
};

// The noise's walk: while nothing but the noise can change the output (for `others` ticks from
// now, see ticksBeforeToneOrEnvelope), a tick's value is the output with the noise bit in force,
// high or low, and between two shifts the bit holds: a sample's ticks are counted a shift at a
// time, the noise's counter moving with them, and the tones and the envelope owe them, paid at
// the end. It finishes sample n, whose earlier ticks are in `sum` and whose last `rest` of
// `ticks` are counted here (the balance already past them), and goes on through every later
// sample that lies wholly within `others`. Gives the samples it finished.
int walkNoise(Ssg* ssg, const SsgSetup& setup, int32_t* out, int32_t* right, int n, int count, uint32_t ticks,
              uint32_t rest, TickSums sum, uint32_t others) {
  const uint32_t leftValue[2] = {outputWithNoise(ssg, setup, ssg->mutedLeft, false),
                                 outputWithNoise(ssg, setup, ssg->mutedLeft, true)};
  const uint32_t rightValue[2] = {right ? outputWithNoise(ssg, setup, ssg->mutedRight, false) : 0,
                                  right ? outputWithNoise(ssg, setup, ssg->mutedRight, true) : 0};
  const int first = n;
  uint32_t walked = 0, bit = ssg->noiseShifter & 1;
  for (;;) {
    walked += rest;
    while (rest > 0) {
      const uint32_t untilShift = ticksToRestart(ssg->noiseCount, setup.noiseTicks);
      const uint32_t held = rest < untilShift ? rest : untilShift - 1;  // ticks at the bit in force
      sum.left += uint64_t{leftValue[bit]} * held;
      sum.right += uint64_t{rightValue[bit]} * held;
      rest -= held;
      if (rest == 0) {
        ssg->noiseCount = static_cast<uint16_t>(ssg->noiseCount + held);
        break;
      }
      // The tick on which the shifter moves, at its new bit.
      shiftNoise(ssg);
      ssg->noiseCount = 0;
      bit = ssg->noiseShifter & 1;
      sum.left += leftValue[bit];
      sum.right += rightValue[bit];
      --rest;
    }
    out[n] = static_cast<int32_t>(roundedMean(sum.left, ticks));
    if (right) right[n] = static_cast<int32_t>(roundedMean(sum.right, ticks));
    if (++n == count) break;
    const int32_t balance = ssg->tickBalance + static_cast<int32_t>(ssg->ticksPerFourSamples);
    const uint32_t next = static_cast<uint32_t>(balance + 3) / 4;
    if (walked + next > others) break;
    ssg->tickBalance = balance - 4 * static_cast<int32_t>(next);
    ticks = rest = next;
    sum = TickSums{0, 0};
  }
  advanceTonesAndEnvelope(ssg, setup, walked);
  return n - first;
}

// `count` samples into `out`, and with `right` given, the right side's into `right` (`out` then
// holds the left side's).
void generateSamples(Ssg* ssg, int32_t* out, int32_t* right, int count) {
  if (count <= 0) return;
  const SsgSetup setup = decode(ssg);
  // Sample n holds the ticks j with 4j < (n + 1) * ticksPerFourSamples: the balance counts, in
  // quarter samples, how far the end of the current sample lies past the next tick (between
  // samples it lies in (-4, 0]). While the output cannot change, samples take it as it stands
  // (each holds at least one tick) and the counters owe their ticks, paid at once before the
  // next tick that can change it is run.
  uint32_t steady = output(ssg, setup, ssg->mutedLeft);
  uint32_t steadyRight = right ? output(ssg, setup, ssg->mutedRight) : 0;
  uint32_t steadyLeft = steadyTicks(ssg, setup), owed = 0;
  const uint32_t perFour = ssg->ticksPerFourSamples;
  for (int n = 0; n < count;) {
    // The k samples from here end after ceil((balance + k * perFour) / 4) ticks: all of them
    // lie within the steady ticks while balance + k * perFour <= 4 * steadyLeft. Within the
    // horizon, 4 * steadyLeft - balance and the run's balance + run * perFour (at most it) fit
    // 32 bits.
    const uint32_t reach = 4 * steadyLeft - static_cast<uint32_t>(ssg->tickBalance);
    const uint32_t steadySamples = reach / perFour;
    const int run = steadySamples < static_cast<uint32_t>(count - n) ? static_cast<int>(steadySamples) : count - n;
    if (run > 0) {
      for (int k = 0; k < run; ++k) out[n + k] = static_cast<int32_t>(steady);
      if (right)
        for (int k = 0; k < run; ++k) right[n + k] = static_cast<int32_t>(steadyRight);
      const int32_t total = ssg->tickBalance + static_cast<int32_t>(static_cast<uint32_t>(run) * perFour);
      const uint32_t ticks = static_cast<uint32_t>(total + 3) / 4;
      steadyLeft -= ticks;
      owed += ticks;
      ssg->tickBalance = total - 4 * static_cast<int32_t>(ticks);
      n += run;
      if (n == count) break;
    }
    // This sample holds a tick that can change the output: its first steadyLeft ticks (fewer
    // than it holds) still give the steady value and are paid with the rest owed. Where only the
    // noise can change it for the rest of the sample, the noise's walk takes it and the samples
    // after it; otherwise the ticks from the change on are run one by one, and the last one's
    // value is the output as the counters then stand: the next stretch's.
    const int32_t balance = ssg->tickBalance + static_cast<int32_t>(perFour);
    const uint32_t ticks = static_cast<uint32_t>(balance + 3) / 4;
    advance(ssg, setup, owed + steadyLeft);
    owed = 0;
    TickSums sum = {uint64_t{steady} * steadyLeft, uint64_t{steadyRight} * steadyLeft};
    const uint32_t others = setup.noiseWalks ? ticksBeforeToneOrEnvelope(ssg, setup) : 0;
    if (ticks - steadyLeft <= others) {
      ssg->tickBalance = balance - 4 * static_cast<int32_t>(ticks);
      n += walkNoise(ssg, setup, out, right, n, count, ticks, ticks - steadyLeft, sum, others);
      steady = output(ssg, setup, ssg->mutedLeft);
      steadyRight = right ? output(ssg, setup, ssg->mutedRight) : 0;
    } else {
      ssg->tickBalance = balance - 4 * static_cast<int32_t>(steadyLeft);
      for (uint32_t i = steadyLeft; i < ticks; ++i) {
        tick(ssg, setup);
        steady = output(ssg, setup, ssg->mutedLeft);
        sum.left += steady;
        if (right) {
          steadyRight = output(ssg, setup, ssg->mutedRight);
          sum.right += steadyRight;
        }
        ssg->tickBalance -= 4;
      }
      out[n] = static_cast<int32_t>(roundedMean(sum.left, ticks));
      if (right) right[n] = static_cast<int32_t>(roundedMean(sum.right, ticks));
      ++n;
    }
    steadyLeft = steadyTicks(ssg, setup);
  }
  advance(ssg, setup, owed);
}

}  // namespace

void ssgReset(Ssg* ssg) {
  std::memset(ssg->registers, 0, sizeof ssg->registers);
  std::memset(ssg->toneCount, 0, sizeof ssg->toneCount);
  std::memset(ssg->toneHigh, 0, sizeof ssg->toneHigh);
  ssg->noiseCount = 0;
  ssg->noiseShifter = 1;
  ssg->envelopeCount = 0;
  restartEnvelope(ssg);
  ssg->envelopeHeldLevel = 0;
  ssg->tickBalance = 0;
  ssg->ticksPerFourSamples = kResetTicksPerFourSamples;
  buildLevels(ssg);
}

void ssgWrite(Ssg* ssg, uint8_t reg, uint8_t data) {
  reg = static_cast<uint8_t>(reg % kSsgRegisters);
  ssg->registers[reg] = data;
  if (reg == kSsgEnvelopeShapeRegister) restartEnvelope(ssg);
}

void ssgSetTicksPerFourSamples(Ssg* ssg, uint32_t ticks) { ssg->ticksPerFourSamples = ticks; }

void ssgSetVolume(Ssg* ssg, int32_t amount) {
  ssg->volumeAmount = amount;
  buildLevels(ssg);
}

void ssgSetVariant(Ssg* ssg, Variant variant) {
  const uint32_t from = rampSteps(ssg);
  ssg->variant = variant;
  const uint32_t to = rampSteps(ssg);
  ssg->envelopeStep = static_cast<uint8_t>(ssg->envelopeStep * to / from);
  ssg->envelopeHeldLevel = static_cast<uint8_t>(ssg->envelopeHeldLevel * to / from);
  buildLevels(ssg);
}

void ssgGenerate(Ssg* ssg, int32_t* out, int count) { generateSamples(ssg, out, nullptr, count); }

void ssgSetSides(Ssg* ssg, uint8_t mutedLeft, uint8_t mutedRight) {
  ssg->mutedLeft = mutedLeft & 7;
  ssg->mutedRight = mutedRight & 7;
}

void ssgGenerateSides(Ssg* ssg, int32_t* left, int32_t* right, int count) {
  generateSamples(ssg, left, right, count);
}

}  // namespace ssg
