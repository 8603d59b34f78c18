// SSG block: tone, noise and envelope counters clocked by the SSG tick, the mixer and the
// logarithmic level DAC, and the sampling of the ticks into FM-rate output.
#include "ym2608/ssg.h"

#include <cstring>

#include "ym2608/section_volume.h"

// Measured amplitudes of the SSG's 32-step DAC, level 0 silent.
const int32_t kSsgAmplitudes[kSsgLevels] = {
    0,    32,   78,   141,  178,  222,   262,   306,   369,  441,  509,
    585,  701,  836,  965,  1112, 1334,  1595,  1853,  2146, 2576, 3081,
    3576, 4135, 5000, 6006, 7023, 8155,  9963,  11976, 14132, 16382};

namespace {

constexpr uint32_t kResetTicksPerFourSamples = 9;

// Register fields.
uint32_t tonePeriod(const Ssg* ssg, int channel) {
  uint32_t period = ssg->registers[2 * channel] | (ssg->registers[2 * channel + 1] & 0x0F) << 8;
  return period ? period : 1;
}
uint32_t noisePeriod(const Ssg* ssg) {
  uint32_t period = ssg->registers[0x06] & 0x1F;
  return period ? period : 1;
}
bool toneDisabled(const Ssg* ssg, int channel) { return ssg->registers[0x07] >> channel & 1; }
bool noiseDisabled(const Ssg* ssg, int channel) { return ssg->registers[0x07] >> (channel + 3) & 1; }
bool usesEnvelope(const Ssg* ssg, int channel) { return ssg->registers[0x08 + channel] & 0x10; }
uint32_t fixedLevel(const Ssg* ssg, int channel) { return ssg->registers[0x08 + channel] & 0x0F; }
uint32_t envelopePeriod(const Ssg* ssg) {
  uint32_t period = ssg->registers[0x0B] | ssg->registers[0x0C] << 8;
  return period ? period : 1;
}
bool envelopeContinues(const Ssg* ssg) { return ssg->registers[0x0D] & 8; }
bool envelopeAttacks(const Ssg* ssg) { return ssg->registers[0x0D] & 4; }
bool envelopeAlternates(const Ssg* ssg) { return ssg->registers[0x0D] & 2; }
bool envelopeHolds(const Ssg* ssg) { return ssg->registers[0x0D] & 1; }

void restartEnvelope(Ssg* ssg) {
  ssg->envelopeStep = 0;
  ssg->envelopeRising = envelopeAttacks(ssg);
  ssg->envelopeHeld = false;
}

void stepEnvelope(Ssg* ssg) {
  if (ssg->envelopeHeld) return;
  if (++ssg->envelopeStep < kSsgLevels) return;
  // End of a 32-step ramp: stop at 0, hold at an end, or start the next ramp.
  ssg->envelopeStep = 0;
  if (!envelopeContinues(ssg)) {
    ssg->envelopeHeld = true;
    ssg->envelopeHeldLevel = 0;
  } else if (envelopeHolds(ssg)) {
    ssg->envelopeHeld = true;
    ssg->envelopeHeldLevel = envelopeAttacks(ssg) != envelopeAlternates(ssg) ? kSsgLevels - 1 : 0;
  } else if (envelopeAlternates(ssg)) {
    ssg->envelopeRising = !ssg->envelopeRising;
  }
}

uint32_t envelopeLevel(const Ssg* ssg) {
  if (ssg->envelopeHeld) return ssg->envelopeHeldLevel;
  return ssg->envelopeRising ? ssg->envelopeStep : kSsgLevels - 1 - ssg->envelopeStep;
}

// A fixed level v sits on the 32-step scale at 2v + 1 (level 0 is silence).
uint32_t channelLevel(const Ssg* ssg, int channel) {
  if (usesEnvelope(ssg, channel)) return envelopeLevel(ssg);
  uint32_t level = fixedLevel(ssg, channel);
  return level ? 2 * level + 1 : 0;
}

// The 17-bit noise shifter: the new bit 16 is bit 0 XOR bit 3.
void shiftNoise(Ssg* ssg) {
  uint32_t feedback = (ssg->noiseShifter ^ ssg->noiseShifter >> 3) & 1;
  ssg->noiseShifter = ssg->noiseShifter >> 1 | feedback << 16;
}

// One SSG tick: advance every counter, then read the mixed output.
int64_t tick(Ssg* ssg) {
  for (int channel = 0; channel < kSsgChannels; ++channel) {
    if (++ssg->toneCount[channel] >= tonePeriod(ssg, channel)) {
      ssg->toneCount[channel] = 0;
      ssg->toneHigh[channel] ^= 1;
    }
  }
  // The noise shifter moves once every two noise periods.
  if (++ssg->noiseCount >= 2 * noisePeriod(ssg)) {
    ssg->noiseCount = 0;
    shiftNoise(ssg);
  }
  if (++ssg->envelopeCount >= envelopePeriod(ssg)) {
    ssg->envelopeCount = 0;
    stepEnvelope(ssg);
  }
  bool noiseHigh = ssg->noiseShifter & 1;
  int64_t sum = 0;
  for (int channel = 0; channel < kSsgChannels; ++channel) {
    bool high = (ssg->toneHigh[channel] || toneDisabled(ssg, channel)) &&
                (noiseHigh || noiseDisabled(ssg, channel));
    if (high) sum += ssg->levels[channelLevel(ssg, channel)];
  }
  return 2 * sum / 3;
}

// Moves a counter that restarts once it reaches `period` on by `ticks` ticks, exactly as ticking
// it one by one would; gives the number of restarts.
uint32_t advanceCounter(uint32_t count, uint32_t period, uint32_t ticks, uint32_t* advanced) {
  const uint32_t untilFirst = count + 1 >= period ? 1 : period - count;
  if (ticks < untilFirst) {
    *advanced = count + ticks;
    return 0;
  }
  const uint32_t afterFirst = ticks - untilFirst;
  *advanced = afterFirst % period;
  return 1 + afterFirst / period;
}

// True while no channel can put out anything but 0, whatever the counters do.
bool allChannelsSilent(const Ssg* ssg) {
  for (int channel = 0; channel < kSsgChannels; ++channel) {
    if (usesEnvelope(ssg, channel) || ssg->levels[channelLevel(ssg, channel)] != 0) return false;
  }
  return true;
}

// A silent chunk: the counters are moved on by all its ticks at once (the output is 0 anyway),
// so that a channel that becomes audible later continues from the same phase.
void advanceSilently(Ssg* ssg, int32_t* out, int count) {
  const int32_t owed = ssg->tickBalance + static_cast<int32_t>(ssg->ticksPerFourSamples) * count;
  const uint32_t ticks = static_cast<uint32_t>(owed + 3) / 4;
  ssg->tickBalance = owed - static_cast<int32_t>(4 * ticks);
  uint32_t advanced;
  for (int channel = 0; channel < kSsgChannels; ++channel) {
    const uint32_t restarts =
        advanceCounter(ssg->toneCount[channel], tonePeriod(ssg, channel), ticks, &advanced);
    ssg->toneCount[channel] = static_cast<uint16_t>(advanced);
    ssg->toneHigh[channel] ^= restarts & 1;
  }
  for (uint32_t shifts = advanceCounter(ssg->noiseCount, 2 * noisePeriod(ssg), ticks, &advanced);
       shifts > 0; --shifts) {
    shiftNoise(ssg);
  }
  ssg->noiseCount = static_cast<uint16_t>(advanced);
  for (uint32_t steps = advanceCounter(ssg->envelopeCount, envelopePeriod(ssg), ticks, &advanced);
       steps > 0 && !ssg->envelopeHeld; --steps) {
    stepEnvelope(ssg);
  }
  ssg->envelopeCount = advanced;
  std::memset(out, 0, sizeof(int32_t) * count);
}

void buildLevels(Ssg* ssg) {
  for (int level = 0; level < kSsgLevels; ++level)
    ssg->levels[level] = scaleLevelByAmount(kSsgAmplitudes[level], ssg->volumeAmount, kSsgLevelCeiling);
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
  reg &= 0x0F;
  ssg->registers[reg] = data;
  if (reg == 0x0D) restartEnvelope(ssg);
}

void ssgSetTicksPerFourSamples(Ssg* ssg, uint32_t ticks) { ssg->ticksPerFourSamples = ticks; }

void ssgSetVolume(Ssg* ssg, int32_t amount) {
  ssg->volumeAmount = amount;
  buildLevels(ssg);
}

void ssgGenerate(Ssg* ssg, int32_t* out, int count) {
  if (count <= 0) return;
  if (allChannelsSilent(ssg)) {
    advanceSilently(ssg, out, count);
    return;
  }
  // Sample n holds the ticks j with 4j < (n + 1) * ticksPerFourSamples: the balance counts, in
  // quarter samples, how far the end of the current sample lies past the next tick.
  for (int n = 0; n < count; ++n) {
    ssg->tickBalance += static_cast<int32_t>(ssg->ticksPerFourSamples);
    int64_t sum = 0;
    int64_t ticks = 0;
    while (ssg->tickBalance > 0) {
      sum += tick(ssg);
      ++ticks;
      ssg->tickBalance -= 4;
    }
    // Mean of the tick values, rounded to nearest with halves up.
    out[n] = ticks ? static_cast<int32_t>((sum + ticks / 2) / ticks) : 0;
  }
}
