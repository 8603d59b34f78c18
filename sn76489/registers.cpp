// The write port's latch / data protocol: which register a byte reaches and which of its bits
// change.
#include "sn76489/registers.h"

namespace sn76489 {

namespace {

constexpr uint8_t kLatchBit = 0x80;
constexpr uint8_t kLowBits = 0x0F;
constexpr uint8_t kDataBits = 0x3F;
constexpr uint16_t kPeriodMask = 0x3FF;
constexpr uint8_t kNoiseControlBits = 0x07;

// Sets the low 4 bits of the latched register (a latch byte) or, for a data byte on an
// attenuation or the noise control, replaces them; true when the noise control was written.
bool setLowBits(Registers* registers, uint8_t bits) {
  const int channel = registers->latchedChannel;
  if (registers->latchedAttenuation) {
    registers->attenuation[channel] = bits;
    return false;
  }
  if (channel == kNoiseChannel) {
    registers->noiseControl = bits & kNoiseControlBits;
    return true;
  }
  registers->tonePeriod[channel] = static_cast<uint16_t>((registers->tonePeriod[channel] & ~kLowBits) | bits);
  return false;
}

}  // namespace

void resetRegisters(Registers* registers) {
  for (uint16_t& period : registers->tonePeriod) period = 0;
  for (uint8_t& attenuation : registers->attenuation) attenuation = 15;
  registers->noiseControl = 0;
  registers->latchedChannel = 0;
  registers->latchedAttenuation = false;
}

bool writePort(Registers* registers, uint8_t byte) {
  if (byte & kLatchBit) {
    registers->latchedChannel = (byte >> 5) & 0x03;
    registers->latchedAttenuation = (byte & 0x10) != 0;
    return setLowBits(registers, byte & kLowBits);
  }
  const int channel = registers->latchedChannel;
  if (registers->latchedAttenuation || channel == kNoiseChannel) return setLowBits(registers, byte & kLowBits);
  // A tone period's high 6 bits: bits 9-4.
  registers->tonePeriod[channel] =
      static_cast<uint16_t>(((byte & kDataBits) << 4 | (registers->tonePeriod[channel] & kLowBits)) & kPeriodMask);
  return false;
}

}  // namespace sn76489
