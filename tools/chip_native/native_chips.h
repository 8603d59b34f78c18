// The chips chip-native renders, one row a kind: the device roles (and, for the PSG, the SSG
// variant) the row plays, the channels of its native render, and how to make the chip for a
// device's plan. A made chip is a sound device to write to and a render of its next native
// frames in its reference folder's layout.
#pragma once
#include <cstdint>

#include "dsp/sound_device.h"
#include "song/s98_devices.h"

namespace chip_native {

struct NativeChip {
  dsp::SoundDevice* device;  // the writes go here, effective from the next frame rendered
  // `frames` native frames of `channels` samples each.
  void (*render)(void* chip, int channels, int16_t* samples, int frames);
  void (*destroy)(void* chip);
  void* chip;
};

struct NativeChipKind {
  song::DeviceRole role;
  ssg::Variant ssgVariant;  // the YM2149 type for every role but an AY-3-8910's PSG
  const char* name;
  int channels;
  // The chip for `plan`, reset, with nothing written yet; false when it cannot be made.
  bool (*make)(const song::DevicePlan& plan, NativeChip* made);
};

// The row of a device's plan, or null for one chip-native does not render.
const NativeChipKind* nativeChipKind(const song::DevicePlan& plan);

}  // namespace chip_native
