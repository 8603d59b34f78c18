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
};

// The version digit of a header that begins "S98", or -1 for any other magic.
int32_t s98Version(const S98Header& header);

// Reads the layout of a version 1 to 3 image of `length` bytes (at least the 28-byte header),
// with every bound checked: the title or tag offset, dataOffset and loopOffset inside the image,
// at most 64 devices, every entry inside the image. False for an image that breaks them.
bool readLaterS98Layout(const uint8_t* image, uint32_t length, const S98Header& header,
                        S98Layout& layout);

// The layout of a version 0 image: one OPNA, 10 ms ticks.
S98Layout version0S98Layout();

// "OPNA (YM2608)", "PSG (AY-3-8910)", ..., or "unknown" for a type no entry defines.
const char* s98DeviceName(uint32_t type);

}  // namespace song
