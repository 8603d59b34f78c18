// The device record of a chip class: its entries forward to the chip's own members of the same
// jobs, so that every chip writes its record the same way, once. A chip offers
//   void resetChip();  void writeRegister(uint32_t bank, uint32_t reg, uint8_t data);
//   void mixFrames(int32_t* accumulator, int32_t frames);  NativeRate rate() const;
// with the meanings sound_device.h gives the entries.
#pragma once

#include "dsp/sound_device.h"

namespace dsp {

template <class Chip>
SoundDevice deviceEntries(Chip* chip, ChipKind kind) {
  return {[](SoundDevice* device) { static_cast<Chip*>(device->self)->resetChip(); },
          [](SoundDevice* device, uint32_t bank, uint32_t reg, uint8_t data) {
            static_cast<Chip*>(device->self)->writeRegister(bank, reg, data);
          },
          [](SoundDevice* device, int32_t* accumulator, int32_t frames) {
            static_cast<Chip*>(device->self)->mixFrames(accumulator, frames);
          },
          [](const SoundDevice* device) { return static_cast<const Chip*>(device->self)->rate(); },
          kind, chip};
}

}  // namespace dsp
