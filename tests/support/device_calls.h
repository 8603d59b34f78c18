// A sound device driven directly, as a song drives it, with the OPN family's addresses
// (0x000-0x0FF the first bank, 0x100 + r register r of the second).
#pragma once
#include <cstdint>

#include "dsp/sound_device.h"

inline void writeAt(dsp::SoundDevice* device, uint32_t address, uint32_t data) {
  device->write(device, address >> 8, address & 0xFF, uint8_t(data));
}

inline void resetDevice(dsp::SoundDevice* device) { device->reset(device); }

inline void mixDevice(dsp::SoundDevice* device, int32_t* buffer, int32_t frames) {
  device->mix(device, buffer, frames);
}
