// Reading the version, tick and device list of an S98 header.
#include "song/s98_layout.h"

#include <cstring>

#include "song/tick_clock.h"

namespace song {

namespace {

// Assembling byte by byte works at any alignment and on any host byte order. Each byte is widened
// before its shift, so a top byte of 0x80 or more never reaches a sign bit. The caller must have
// checked that four bytes are there.
uint32_t readLe32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void setSingleOpna(S98Layout& layout) {
  layout.deviceCount = 1;
  layout.devices[0] = {uint32_t(S98DeviceType::opnaYm2608), kS98DefaultOpnaClock, 0};
}

S98Device readDevice(const uint8_t* entry) {
  return {readLe32(entry), readLe32(entry + 4), readLe32(entry + 8)};
}

// Version 2 names no count: the list runs to the first entry of type none, or to 64 entries.
// Gives the list's end (its closing entry included), or 0 when the list runs off the image.
uint32_t readVersion2Devices(const uint8_t* image, uint32_t length, S98Layout& layout) {
  layout.deviceCount = 0;
  uint32_t end = kS98DeviceListOffset;
  // The bound also keeps deviceCount within the devices array: a list with no closing entry simply
  // ends after its last permitted one.
  for (uint32_t i = 0; i < kS98MaxDevices; ++i) {
    // Summed in 64 bits and checked before the entry is read, so the closing entry must lie inside
    // the image too.
    if (uint64_t(end) + kS98DeviceEntrySize > length) return 0;
    const S98Device device = readDevice(image + end);
    end += kS98DeviceEntrySize;
    if (device.type == uint32_t(S98DeviceType::none)) break;
    layout.devices[layout.deviceCount++] = device;
  }
  if (layout.deviceCount == 0) setSingleOpna(layout);
  return end;
}

// The same for version 3, whose header counts its entries.
S98LayoutFault readVersion3Devices(const uint8_t* image, uint32_t length, S98Layout& layout,
                                   uint32_t& end) {
  if (length < kS98DeviceCountOffset + 4) return S98LayoutFault::listOutside;
  const uint32_t count = readLe32(image + kS98DeviceCountOffset);
  // Stored before the bound check, so that a header refused for too many devices still tells how
  // many it named.
  layout.listedDevices = count;
  // Besides guarding the array, this keeps the 32-bit product below from wrapping.
  if (count > kS98MaxDevices) return S98LayoutFault::tooManyDevices;
  end = kS98DeviceListOffset + count * kS98DeviceEntrySize;
  if (end > length) return S98LayoutFault::listOutside;
  if (count == 0) {
    setSingleOpna(layout);
    return S98LayoutFault::none;
  }
  layout.deviceCount = count;
  for (uint32_t i = 0; i < count; ++i) {
    // Unlike in version 2, an entry of type none does not end the list: it keeps its slot, and the
    // devices after it keep their index.
    layout.devices[i] = readDevice(image + kS98DeviceListOffset + i * kS98DeviceEntrySize);
  }
  return S98LayoutFault::none;
}

// The device list of a later version, with `end` set past it (past the header alone for
// version 1, whose header has a word more than version 0's).
S98LayoutFault readDevices(const uint8_t* image, uint32_t length, S98Layout& layout,
                           uint32_t& end) {
  // Version 1 goes no further than this and keeps the single OPNA its caller has already set.
  end = kS98DeviceListOffset;
  if (layout.version == 3) return readVersion3Devices(image, length, layout, end);
  if (layout.version == 2) {
    end = readVersion2Devices(image, length, layout);
    if (end == 0) return S98LayoutFault::listOutside;
  }
  return S98LayoutFault::none;
}

}  // namespace

// Gives 4 to 9 for those digits as well, so callers must still refuse the versions they don't
// read.
int32_t s98Version(const S98Header& header) {
  if (std::memcmp(header.magic, "S98", 3) != 0) return -1;
  const uint8_t digit = header.magic[3];
  return digit >= '0' && digit <= '9' ? int32_t(digit - '0') : -1;
}

S98Layout version0S98Layout() {
  S98Layout layout;
  std::memset(&layout, 0, sizeof layout);
  layout.tickNumerator = kDefaultTickNumerator;
  layout.tickDenominator = kDefaultTickDenominator;
  setSingleOpna(layout);
  return layout;
}

// Fills the layout as it goes, so after a fault it holds what was read up to then. The length
// check comes before any read of the image.
S98LayoutFault readLaterS98Layout(const uint8_t* image, uint32_t length, const S98Header& header,
                                  S98Layout& layout) {
  layout = version0S98Layout();
  const int32_t version = s98Version(header);
  if (version < 1 || version > 3 || length < kS98HeaderSize) return S98LayoutFault::dataOutside;
  layout.version = uint32_t(version);
  // Numerator and denominator fall back separately: a file may set one and leave the other 0.
  layout.tickNumerator = header.unread4 != 0 ? header.unread4 : kDefaultTickNumerator;
  layout.tickDenominator = header.unread8 != 0 ? header.unread8 : kDefaultTickDenominator;
  if (!tickFitsOneWait(layout.tickNumerator, layout.tickDenominator))
    return S98LayoutFault::tickTooLong;
  uint32_t listEnd = 0;
  const S98LayoutFault fault = readDevices(image, length, layout, listEnd);
  if (fault != S98LayoutFault::none) return fault;
  if (header.dataOffset >= length) return S98LayoutFault::dataOutside;
  if (header.loopOffset >= length && header.loopOffset != 0) return S98LayoutFault::loopOutside;
  const uint32_t title = header.titleOffset;
  // A bad title offset is no fault. With listEnd 0x80 and length 0x1000, 0x80 is kept, while 0x40
  // (inside the list) and 0x1000 (past the end) become 0, no title.
  layout.titleOffset = title >= listEnd && title < length ? title : 0;
  return S98LayoutFault::none;
}

// Depends on the version alone, not on deviceCount: a version 2 file listing one device still
// gives the full maximum.
uint32_t s98CommandDevices(const S98Layout& layout) {
  return layout.version == 0 ? 1 : kS98MaxDevices;
}

const char* s98DeviceName(uint32_t type) {
  switch (S98DeviceType(type)) {
    case S98DeviceType::none: return "none";
    case S98DeviceType::psgYm2149: return "PSG (YM2149)";
    case S98DeviceType::opnYm2203: return "OPN (YM2203)";
    case S98DeviceType::opn2Ym2612: return "OPN2 (YM2612)";
    case S98DeviceType::opnaYm2608: return "OPNA (YM2608)";
    case S98DeviceType::opmYm2151: return "OPM (YM2151)";
    case S98DeviceType::opllYm2413: return "OPLL (YM2413)";
    case S98DeviceType::oplYm3526: return "OPL (YM3526)";
    case S98DeviceType::opl2Ym3812: return "OPL2 (YM3812)";
    case S98DeviceType::opl3Ymf262: return "OPL3 (YMF262)";
    case S98DeviceType::psgAy38910: return "PSG (AY-3-8910)";
    case S98DeviceType::dcsgSn76489: return "DCSG (SN76489)";
  }
  return "unknown";
}

}  // namespace song
