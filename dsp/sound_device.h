// The one interface through which a song drives every sound chip of the module: a record of
// operation entries, each taking the device first, with the chip's own state behind `self`.
// Between mixes a device takes register writes; each mix adds its output at the output rate to
// the block's stereo accumulator and moves the chip's time on by exactly the frames it adds, so
// a write made between two mixes reaches the native sample in which the next frame falls.
// Every chip writes this record once, when it is made; the contract is stated here alone.
#pragma once
#include <cstdint>

namespace dsp {

// What a device is.
enum class ChipKind : uint8_t {
  ym2608,   // OPNA; also what plays a song's OPN (YM2203) and PSG (YM2149, AY-3-8910) devices
  ym2413,   // OPLL
  ym3526,   // OPL
  ym3812,   // OPL2
  ymf262,   // OPL3
  sn76489,  // DCSG
  ym2612,   // OPN2
  ym2151,   // OPM
};

// The rate at which a chip makes its own samples: clock / divider a second.
struct NativeRate {
  uint32_t clock;
  uint32_t divider;
};

struct SoundDevice {
  // Back to the chip's reset state: no voice sounds. What it was set up with (clock, output
  // rate, volumes, samples) stays.
  void (*reset)(SoundDevice* device);
  // Register `reg` of register bank `bank` (0 the first; an S98 device's command 2k + bank)
  // takes `data`, effective before the next mix. Registers the chip lacks are ignored.
  void (*write)(SoundDevice* device, uint32_t bank, uint32_t reg, uint8_t data);
  // Adds `frames` stereo frames at the output rate (left, right pairs of 32-bit samples) to
  // `accumulator` and moves the chip's time on by exactly that much. Never clears it, and
  // allocates nothing.
  void (*mix)(SoundDevice* device, int32_t* accumulator, int32_t frames);
  // The chip's native rate as it stands.
  NativeRate (*nativeRate)(const SoundDevice* device);
  ChipKind kind;
  void* self;
};

}  // namespace dsp
