// Reading the version, tick and device list of an S98 header.
#include "song/s98_layout.h"

#include <cstring>

#include "song/tick_clock.h"

namespace song {

namespace {

uint32_t readLe32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Fills entry 0 and the count alone; entries after it stay as they were.
void setSingleOpna(S98Layout& layout) {
  layout.deviceCount = 1;
  layout.devices[0] = {uint32_t(S98DeviceType::opnaYm2608), kS98DefaultOpnaClock, 0};
}

// Takes 12 of the entry's 16 bytes; the last four are not read. The caller has checked that the
// entry lies inside the image.
S98Device readDevice(const uint8_t* entry) {
  return {readLe32(entry), readLe32(entry + 4), readLe32(entry + 8)};
}

// Version 2 names no count: the list runs to the first entry of type none, or to 64 entries.
bool readVersion2Devices(const uint8_t* image, uint32_t length, S98Layout& layout) {
  // The layout arrives holding the default OPNA; without this reset the first listed device would
  // land at index 1.
  layout.deviceCount = 0;
  for (uint32_t i = 0; i < kS98MaxDevices; ++i) {
    const uint64_t at = kS98DeviceListOffset + uint64_t(i) * kS98DeviceEntrySize;
    // The closing entry must be whole too: in a 48-byte image with one device, the second entry
    // would end at 64, so the image is refused.
    if (at + kS98DeviceEntrySize > length) return false;
    const S98Device device = readDevice(image + at);
    if (device.type == uint32_t(S98DeviceType::none)) break;
    layout.devices[layout.deviceCount++] = device;
  }
  if (layout.deviceCount == 0) setSingleOpna(layout);
  return true;
}

bool readVersion3Devices(const uint8_t* image, uint32_t length, S98Layout& layout) {
  // The header check lets 28 bytes through, but the count fills bytes 28 to 31.
  if (length < kS98DeviceCountOffset + 4) return false;
  const uint32_t count = readLe32(image + kS98DeviceCountOffset);
  // Keeps the loop below inside the devices array.
  if (count > kS98MaxDevices) return false;
  if (count == 0) {
    setSingleOpna(layout);
    return true;
  }
  if (kS98DeviceListOffset + uint64_t(count) * kS98DeviceEntrySize > length) return false;
  layout.deviceCount = count;
  // An entry of type none is kept here, unlike in version 2, so later devices keep the index by
  // which the stream's writes find them.
  for (uint32_t i = 0; i < count; ++i) {
    layout.devices[i] = readDevice(image + kS98DeviceListOffset + i * kS98DeviceEntrySize);
  }
  return true;
}

}  // namespace

// Digits 4 to 9 come back as they are; refusing them is left to the callers.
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

bool readLaterS98Layout(const uint8_t* image, uint32_t length, const S98Header& header,
                        S98Layout& layout) {
  const int32_t version = s98Version(header);
  if (version < 1 || version > 3 || length < kS98HeaderSize) return false;
  // Version 1 needs nothing beyond this default device; versions 2 and 3 replace it below.
  layout = version0S98Layout();
  layout.version = uint32_t(version);
  // Each half falls back on its own: 0 over 60 becomes the default numerator over 60.
  layout.tickNumerator = header.unread4 != 0 ? header.unread4 : kDefaultTickNumerator;
  layout.tickDenominator = header.unread8 != 0 ? header.unread8 : kDefaultTickDenominator;
  if (!tickFitsOneWait(layout.tickNumerator, layout.tickDenominator)) return false;
  // An offset of 0 means no title or no loop and passes; dataOffset has no such exception, and an
  // offset equal to length is already outside.
  if (header.titleOffset >= length && header.titleOffset != 0) return false;
  if (header.dataOffset >= length) return false;
  if (header.loopOffset >= length && header.loopOffset != 0) return false;
  if (version == 2) return readVersion2Devices(image, length, layout);
  if (version == 3) return readVersion3Devices(image, length, layout);
  return true;
}

const char* s98DeviceName(uint32_t type) {
  // The enum's underlying type is uint32_t, so any number from a file converts, and one without a
  // case reaches the return below.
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
