// ADPCM-B block: sample memory writes, playback addressing (start, stop, limit, repeat), the
// adaptive 4-bit decoder, the delta-N rate with linear interpolation, level, pan and volume.
#include "ym2608/adpcmb.h"

#include <cstring>

#include "dsp/saturate.h"
#include "ym2608/registers.h"
#include "ym2608/section_volume.h"

namespace ym2608 {

namespace {

// Step-size factors in 1/64 for the code magnitudes 0..7.
constexpr int32_t kStepFactors[8] = {57, 57, 57, 57, 77, 102, 128, 153};
constexpr int32_t kMinStepSize = 127;
constexpr int32_t kMaxStepSize = 24576;

// Register fields.
uint8_t control1(const AdpcmB* a) { return a->registers[kAdpcmbControl1]; }
uint8_t control2(const AdpcmB* a) { return a->registers[kAdpcmbControl2]; }
bool startBit(const AdpcmB* a) { return adpcmbStartField(control1(a)); }
bool recordBit(const AdpcmB* a) { return adpcmbRecordField(control1(a)); }
bool externalMemoryBit(const AdpcmB* a) { return adpcmbExternalMemoryField(control1(a)); }
bool repeatBit(const AdpcmB* a) { return adpcmbRepeatField(control1(a)); }
bool resetBit(const AdpcmB* a) { return adpcmbResetField(control1(a)); }
bool leftOn(const AdpcmB* a) { return fm::leftEnableField(control2(a)); }
bool rightOn(const AdpcmB* a) { return fm::rightEnableField(control2(a)); }
uint32_t unitShift(const AdpcmB* a) { return adpcmbAddressShiftField(control2(a)); }
uint32_t registerPair(const AdpcmB* a, uint32_t low) {
  return a->registers[low] | a->registers[low + 1] << 8;
}
uint32_t startByte(const AdpcmB* a) { return registerPair(a, kAdpcmbStartLow) << unitShift(a); }
uint32_t stopByte(const AdpcmB* a) {
  return ((registerPair(a, kAdpcmbStopLow) + 1) << unitShift(a)) - 1;
}
uint32_t limitByte(const AdpcmB* a) {
  return ((registerPair(a, kAdpcmbLimitLow) + 1) << unitShift(a)) - 1;
}
uint32_t deltaN(const AdpcmB* a) { return registerPair(a, kAdpcmbDeltaNLow); }
int32_t outputLevel(const AdpcmB* a) { return a->registers[kAdpcmbLevel]; }

// The byte address after `address`: wraps to 0 after the last byte of the limit unit.
uint32_t nextAddress(uint32_t address, uint32_t limit) { return address == limit ? 0 : address + 1; }

// Memory is reached only through here: addresses beyond the installed memory wrap round it.
uint8_t* memoryAt(AdpcmB* a, uint32_t address) {
  return &a->memory[address < a->memorySize ? address : address % a->memorySize];
}

void clearDecoder(AdpcmB* a) {
  a->decoded = 0;
  a->previous = 0;
  a->stepSize = kMinStepSize;
  a->position = 0;
}

void startPlayback(AdpcmB* a) {
  clearDecoder(a);
  a->address = startByte(a);
  a->lowNibbleNext = false;
  a->playing = a->memory != nullptr;
}

void decode(AdpcmB* a, uint32_t code) {
  uint32_t magnitude = code & 7;
  // The step size stays within its bounds, above 0, so its divisions are unsigned shifts.
  const uint32_t stepSize = static_cast<uint32_t>(a->stepSize);
  int32_t difference = static_cast<int32_t>((2 * magnitude + 1) * stepSize / 8);
  int32_t value = (code & 8) ? a->decoded - difference : a->decoded + difference;
  a->decoded = dsp::saturate16(value);
  int32_t step = static_cast<int32_t>(stepSize * static_cast<uint32_t>(kStepFactors[magnitude]) / 64);
  a->stepSize = step < kMinStepSize ? kMinStepSize : step > kMaxStepSize ? kMaxStepSize : step;
}

// Fetches and decodes the next code. After the last code of the stop unit playback either ends
// or, with repeat, starts over; a repeated pass decodes that last code with the fresh decoder.
// `stop` and `limit` are stopByte and limitByte, which cannot change within a mix.
void consumeCode(AdpcmB* a, uint32_t stop, uint32_t limit) {
  uint8_t byte = *memoryAt(a, a->address);
  a->previous = a->decoded;
  if (!a->lowNibbleNext) {
    a->lowNibbleNext = true;
    decode(a, byte >> 4);
    return;
  }
  a->lowNibbleNext = false;
  if (a->address != stop) {
    a->address = nextAddress(a->address, limit);
    decode(a, byte & 0x0F);
    return;
  }
  if (!repeatBit(a)) {
    a->playing = false;
    return;
  }
  uint32_t position = a->position;
  startPlayback(a);
  a->position = position;
  decode(a, byte & 0x0F);
}

void writeMemory(AdpcmB* a, uint8_t data) {
  if (a->writeFromStart) {
    a->writeAddress = startByte(a);
    a->writeFromStart = false;
    a->writeEnded = false;
  }
  if (a->writeEnded || !a->memory) return;
  *memoryAt(a, a->writeAddress) = data;
  if (a->writeAddress == stopByte(a))
    a->writeEnded = true;
  else
    a->writeAddress = nextAddress(a->writeAddress, limitByte(a));
}

void writeControl(AdpcmB* a) {
  if (resetBit(a) || !startBit(a)) {
    a->playing = false;
    if (resetBit(a)) clearDecoder(a);
  } else if (externalMemoryBit(a)) {
    startPlayback(a);
  }
  a->writeFromStart = recordBit(a) && externalMemoryBit(a);
}

}  // namespace

void adpcmbReset(AdpcmB* adpcm) {
  std::memset(adpcm->registers, 0, sizeof adpcm->registers);
  adpcm->registers[kAdpcmbLimitLow] = 0xFF;  // limit 0xFFFF
  adpcm->registers[kAdpcmbLimitLow + 1] = 0xFF;
  adpcm->playing = false;
  adpcm->address = 0;
  adpcm->lowNibbleNext = false;
  clearDecoder(adpcm);
  adpcm->writeFromStart = false;
  adpcm->writeEnded = false;
  adpcm->writeAddress = 0;
  adpcmbSetVolume(adpcm, adpcm->volumeAmount);
}

void adpcmbAttachMemory(AdpcmB* adpcm, uint8_t* memory, uint32_t size) {
  adpcm->memory = size ? memory : nullptr;
  adpcm->memorySize = adpcm->memory ? size : 0;
  if (!adpcm->memory) adpcm->playing = false;
}

void adpcmbWrite(AdpcmB* adpcm, uint8_t reg, uint8_t data) {
  if (reg >= kAdpcmbRegisters) return;
  adpcm->registers[reg] = data;
  if (reg == kAdpcmbControl1) {
    writeControl(adpcm);
  } else if (reg == kAdpcmbData && recordBit(adpcm) && externalMemoryBit(adpcm) && !startBit(adpcm)) {
    writeMemory(adpcm, data);
  }
}

void adpcmbSetVolume(AdpcmB* adpcm, int32_t amount) {
  adpcm->volumeAmount = amount;
  int32_t steps = volumeAmountToSteps(amount);
  StepGain gain = stepGain(steps);
  adpcm->volumeSilent = steps >= kSilentSteps;
  adpcm->volumeMantissa = gain.mantissa;
  adpcm->volumeShift = gain.shift;
}

void adpcmbMix(AdpcmB* adpcm, int32_t* stereo, int count) {
  if (!adpcm->playing) return;
  const StepGain gain{adpcm->volumeMantissa, adpcm->volumeShift};
  const uint32_t rate = deltaN(adpcm), stop = stopByte(adpcm), limit = limitByte(adpcm);
  const int32_t level = outputLevel(adpcm);
  const int32_t leftMask = leftOn(adpcm) && !adpcm->volumeSilent ? -1 : 0;
  const int32_t rightMask = rightOn(adpcm) && !adpcm->volumeSilent ? -1 : 0;
  // The accumulator and the two decoded values live in locals between codes, where the output
  // cannot reach them.
  uint32_t position = adpcm->position;
  int32_t previous = adpcm->previous, rise = adpcm->decoded - adpcm->previous;
  for (int n = 0; n < count; ++n) {
    position += rate;
    if (position >= 0x10000) {
      adpcm->position = position & 0xFFFF;
      consumeCode(adpcm, stop, limit);
      if (!adpcm->playing) return;
      position = adpcm->position;
      previous = adpcm->previous;
      rise = adpcm->decoded - adpcm->previous;
    }
    // previous * (1 - w) + decoded * w, floored, with w = position / 65536: the product of the
    // whole steps is exact, so only the rise's share is floored.
    const int32_t interpolated = previous + static_cast<int32_t>((static_cast<int64_t>(rise) * position) >> 16);
    const int32_t value = applyStepGain((interpolated * level) >> 9, gain);
    stereo[2 * n] += value & leftMask;
    stereo[2 * n + 1] += value & rightMask;
  }
  adpcm->position = position;
}

}  // namespace ym2608
