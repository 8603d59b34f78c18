// The module's SoundChip driven register by register, as the chip's own tests, benchmarks and
// fuzz target drive it: writes by the OPNA's addresses, resets and mixes through its device
// entries.
#pragma once
#include <cstdint>

#include "chip/sound_chip.h"
#include "tests/support/device_calls.h"

inline void chipWrite(uint32_t address, uint32_t data) { writeAt(chip::soundChipDevice(), address, data); }
inline void chipReset() { resetDevice(chip::soundChipDevice()); }
inline void chipMix(int32_t* buffer, int32_t frames) { mixDevice(chip::soundChipDevice(), buffer, frames); }
