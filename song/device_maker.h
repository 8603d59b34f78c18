// Where a song finds the sound devices its file names: the song's caller hands it a maker,
// which gives a device for each device entry the song plays when the song starts and takes them
// back when it stops. The module hands the maker of its one SoundChip (chip/sound_chip.h); a
// test hands one that records what it is asked.
#pragma once

#include "dsp/sound_device.h"
#include "song/s98_devices.h"

namespace song {

struct DeviceMaker {
  // A device set up as `plan` asks (its kind, clock, SSG wiring and variant), reset; null when
  // none can be had, and the song then skips that device's writes. Called when a song starts,
  // never while it renders.
  dsp::SoundDevice* (*acquire)(DeviceMaker* maker, const DevicePlan& plan);
  // Takes back a device that acquire gave, when the song stops or is destroyed.
  void (*release)(DeviceMaker* maker, dsp::SoundDevice* device);
  void* self;
};

}  // namespace song
