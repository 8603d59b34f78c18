// The layout of an S98 image beyond its first 28 bytes: the version, the tick length, and for
// versions 2 and 3 the list of sound devices the stream writes to. Version 0 and 1 files have one
// OPNA, which the stream reaches through commands 0x00 and 0x01.
#pragma once
#include <cstdint>

#include "song/s98_header.h"

namespace song {

// Device types as the device entries number them.
enum class S98DeviceType : uint32_t {
  none = 0,
  psgYm2149 = 1,
  opnYm2203 = 2,
  opn2Ym2612 = 3,
  opnaYm2608 = 4,
  opmYm2151 = 5,
  opllYm2413 = 6,
  oplYm3526 = 7,
  opl2Ym3812 = 8,
  opl3Ymf262 = 9,
  psgAy38910 = 15,
  dcsgSn76489 = 16,
};

struct S98Device {
  uint32_t type;     // an S98DeviceType value, or any other number a file holds
  uint32_t clock;    // the chip's input clock in Hz
  uint32_t panning;  // mono chips: set bits mute one side of a channel or section
};

constexpr uint32_t kS98MaxDevices = 64;
constexpr uint32_t kS98DeviceEntrySize = 16;
constexpr uint32_t kS98DeviceListOffset = 0x20;
constexpr uint32_t kS98DeviceCountOffset = 0x1C;
// The device of version 0 and 1 files, and of a version 3 file that lists none.
constexpr uint32_t kS98DefaultOpnaClock = 7987200;

struct S98Layout {
  uint32_t version;          // 0 to 3
  uint32_t tickNumerator;    // one tick lasts numerator / denominator seconds, both above 0
  uint32_t tickDenominator;
  uint32_t deviceCount;      // 1 to kS98MaxDevices
  S98Device devices[kS98MaxDevices];
  // Version 3: the device count its header gives (0 stands for one OPNA), read before it is
  // checked against kS98MaxDevices; 0 for the other versions.
  uint32_t listedDevices;
  // Where the title (version 0 to 2) or the tag block (versions 2 and 3) lies: the header's title
  // offset, or 0 for none. A later version's offset outside the image, or inside its header or
  // device list, reads as none: such a file plays untitled, its title made from its name.
  uint32_t titleOffset;
};

// The version digit of a header that begins "S98", or -1 for any other magic.
int32_t s98Version(const S98Header& header);

// What keeps a version 1 to 3 header from being read.
enum class S98LayoutFault {
  none,
  dataOutside,     // dataOffset is at or beyond the image's end
  loopOutside,     // loopOffset is not 0 and at or beyond the image's end
  tooManyDevices,  // a version 3 count above kS98MaxDevices (listedDevices holds it)
  listOutside,     // the device list runs past the image's end
  tickTooLong,     // one tick spans more than kLongestTickFrames (tickFitsOneWait)
};

// Reads the layout of a version 1 to 3 image of `length` bytes (at least the 28-byte header),
// with every bound checked: dataOffset and loopOffset inside the image, at most 64 devices,
// every entry inside the image, a tick that fits one wait. On a fault, `layout` holds what was
// read before it.
S98LayoutFault readLaterS98Layout(const uint8_t* image, uint32_t length, const S98Header& header,
                                  S98Layout& layout);

// The devices that write commands can name: command 2k or 2k + 1 writes device k. A version 0
// file names one, so that every other byte from 0x02 to 0xFD ends its stream; the later versions
// name all 64, and a write to a device beyond the file's list is read and skipped, as a write to
// a device of type none is (s98_devices.h).
uint32_t s98CommandDevices(const S98Layout& layout);

// The layout of a version 0 image: one OPNA, 10 ms ticks.
S98Layout version0S98Layout();

// "OPNA (YM2608)", "PSG (AY-3-8910)", ..., or "unknown" for a type no entry defines.
const char* s98DeviceName(uint32_t type);

}  // namespace song
