// How the devices of an S98 file play on our YM2608: an OPNA as itself, an OPN (YM2203) as the
// part of it an OPN has (FM channels 1 to 3 on the first bank, the SSG, the prescaler), a PSG
// (YM2149, AY-3-8910) as its SSG alone, each at the clock that gives the device's own pitch.
// Other devices are not emulated: their writes are skipped.
#pragma once
#include <cstdint>

#include "song/s98_layout.h"
#include "song/song_chip.h"

namespace song {

enum class DeviceRole : uint8_t { skipped, opna, opn, psg };

struct DevicePlan {
  DeviceRole role;
  SongChipSetup setup;  // the chip's clock and SSG sides; meaningful unless skipped
  uint8_t fmPanning;    // OPN: register 0xB4's stereo bits for its three FM channels
};

// The OPN-equivalent clocks a device may play at: a device whose clock gives one outside them
// (a clock of 0, or one far beyond any machine's) is skipped.
constexpr uint32_t kLowestChipClock = 100000;
constexpr uint32_t kHighestChipClock = 32000000;

// The most devices of one song that play. Each plays on a chip of its own, mixed at every frame
// (a YM2608 with every section sounding costs about 7 ms of one core a second natively), and a
// song is to render at ten times real time or more with its commands' work beside them
// (command_stream.h); real songs list up to four devices. The devices past them are skipped, as
// those not emulated are.
constexpr uint32_t kMostPlayingDevices = 4;

// The plan for a device entry.
DevicePlan planDevice(const S98Device& device);
// The plans of a layout's devices, in list order: each device's plan, and skipped for those past
// the kMostPlayingDevices that play.
void planDevices(const S98Layout& layout, DevicePlan* plans);
// Whether a device in `role` has the register written (address as SongChip::write takes it).
bool deviceTakesWrite(DeviceRole role, uint32_t address, uint32_t data);
// What a chip for `plan` is written after each reset, before the song's own writes: an OPNA
// turns on its channels 4 to 6, an OPN's FM gets its board's stereo wiring. Writes the pairs
// into `writes` (room for kMostStartWrites) and gives their count.
constexpr int kMostStartWrites = 3;
struct ChipWrite {
  uint32_t address;
  uint32_t data;
};
int deviceStartWrites(const DevicePlan& plan, ChipWrite* writes);

}  // namespace song
