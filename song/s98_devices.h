// How the devices of an S98 file play: an OPNA on our YM2608 as itself, an OPN (YM2203) as the
// part of it an OPN has (FM channels 1 to 3 on the first bank, the SSG, the prescaler), a PSG
// (YM2149, AY-3-8910) as its SSG alone, each at the clock that gives the device's own pitch and
// the AY-3-8910 with its own SSG variant (ssg/variant.h); a DCSG (SN76489), an OPN2 (YM2612), an
// OPM (YM2151), an OPLL (YM2413) and the OPL family (YM3526, YM3812, YMF262) each on a chip of its
// own at its own clock. A device of any other type is not emulated: its writes are skipped.
#pragma once
#include <cstdint>

#include "song/s98_layout.h"
#include "ssg/variant.h"

namespace song {

enum class DeviceRole : uint8_t { skipped, opna, opn, psg, dcsg, opn2, opm, opll, opl, opl2, opl3 };

struct DevicePlan {
  DeviceRole role;
  // Meaningful unless skipped:
  uint32_t clock;         // the OPN family: the OPN-equivalent clock (3993600 Hz for a PC-98
                          // OPNA); every other chip: its own input clock
  uint8_t ssgMutedLeft;   // SSG channels kept off the left side (bit k: channel k)
  uint8_t ssgMutedRight;  // and off the right side; both 0 on a YM2608's mono SSG
  uint8_t fmPanning;      // OPN: register 0xB4's stereo bits for its three FM channels
  bool mutedLeft;         // a mono chip outside the OPN family (DCSG, OPLL, OPL, OPL2): kept off the left side
  bool mutedRight;        // and off the right side
  uint8_t variant;        // DCSG: its version (sn76489::Variant), from the song's system tag
  ssg::Variant ssgVariant;  // the OPN family: the generator its SSG plays as (an AY-3-8910's
                            // own; the YM2149 type for every other)
};

// The clocks a device may play at (the OPN-equivalent clock for the OPN family): a device whose
// clock gives one outside them (a clock of 0, or one far beyond any machine's) is skipped.
constexpr uint32_t kLowestChipClock = 100000;
constexpr uint32_t kHighestChipClock = 32000000;

// The most devices of one song that play, and the most of them that play on a YM2608 (the OPN
// family: OPNA, OPN, PSG). Each device plays on a chip of its own, mixed at every frame, and a
// song is to render at ten times real time or more with its commands' work beside them
// (command_stream.h): a YM2608 with every section sounding costs about 7 ms of one core a
// second natively, the other chips less than half of that, and a second's most commands about
// 30 ms. Real songs list up to four devices; one of every type is eleven. The devices past the
// bounds are skipped, as those not emulated are.
constexpr uint32_t kMostPlayingDevices = 12;
constexpr uint32_t kMostPlayingOpnFamily = 4;

// The plan for a device entry; a DCSG's version is the default until the song's tags say more.
DevicePlan planDevice(const S98Device& device);
// The plans of a layout's devices, in list order: each device's plan, and skipped for those past
// the bounds above.
void planDevices(const S98Layout& layout, DevicePlan* plans);
// Whether a device in `role` has the register written: `address` 0x000-0x0FF in the first bank,
// 0x100 + r for register r of the second.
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
