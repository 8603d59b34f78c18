// Rewriting S98 fixtures into the later versions.
#include "support/s98_later.h"

#include <cstring>
#include <stdexcept>

namespace {

constexpr uint32_t kLaterHeaderSize = 0x20;

uint32_t readLe32(const Bytes& bytes, size_t at) {
  return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
         uint32_t(bytes[at + 3]) << 24;
}

// A 0xFE wait stores ticks - 2, so a single tick needs 0xFF: 5 ticks become 0xFE and the count 3.
// Longer waits are split because the count is passed as 32 bits. Zero ticks write nothing.
void appendWait(Bytes& out, uint64_t ticks) {
  while (ticks > 0) {
    const uint64_t piece = ticks > 0xFFFFFFFFull ? 0xFFFFFFFFull : ticks;
    if (piece == 1) {
      out.push_back(0xFF);
    } else {
      out.push_back(0xFE);
      const Bytes count = waitCountBytes(uint32_t(piece - 2));
      out.insert(out.end(), count.begin(), count.end());
    }
    ticks -= piece;
  }
}

// The stream from `offset` to its first end byte, waits scaled; `loopAt` (an image offset, or 0)
// becomes the matching offset in the new stream, in `newLoop`.
Bytes rewriteStream(const Bytes& image, uint32_t offset, uint32_t loopAt, uint32_t factor,
                    uint32_t& newLoop) {
  Bytes out;
  // This value survives when no command begins at loopAt, and tells rewriteAsLater to store no
  // loop.
  newLoop = UINT32_MAX;
  for (uint32_t at = offset; at < image.size();) {
    // Noted before the command is copied, so the loop lands on its first byte. The position must
    // be taken from the new stream, as scaled waits can change length.
    if (at == loopAt) newLoop = uint32_t(out.size());
    const uint8_t command = image[at];
    // A write cut off by the end of the image matches no branch and ends the copy.
    if (command < 0x80 && at + 3 <= image.size()) {
      out.insert(out.end(), image.begin() + at, image.begin() + at + 3);
      at += 3;
    } else if (command == 0xFF) {
      appendWait(out, uint64_t(factor));
      at += 1;
    } else if (command == 0xFE) {
      uint64_t count = 0;
      uint32_t shift = 0;
      ++at;
      while (at < image.size()) {
        const uint8_t byte = image[at++];
        if (shift < 35) count |= uint64_t(byte & 0x7F) << shift;
        shift += 7;
        if ((byte & 0x80) == 0) break;
      }
      // The ticks are scaled, not the stored count: a count of 3 is 5 ticks, which a factor of 2
      // makes 10, stored as 8.
      appendWait(out, (count + 2) * factor);
    } else {
      break;
    }
  }
  out.push_back(0xFD);
  return out;
}

}  // namespace

Bytes rewriteAsLater(const Bytes& version0Image, const LaterLayout& layout) {
  if (version0Image.size() < 28) throw std::invalid_argument("not an S98 image");
  const uint32_t titleOffset = readLe32(version0Image, 16);
  const uint32_t dataOffset = readLe32(version0Image, 20);
  const uint32_t loopOffset = readLe32(version0Image, 24);
  std::string title;
  const bool hasTitle = titleOffset != 0;
  for (uint32_t at = titleOffset; hasTitle && at < version0Image.size() && version0Image[at]; ++at) {
    title += char(version0Image[at]);
  }

  Bytes out(kLaterHeaderSize, 0);
  std::memcpy(out.data(), "S98", 3);
  out[3] = uint8_t('0' + layout.version);
  putLe32(out, 4, layout.tickNumerator);
  putLe32(out, 8, layout.tickDenominator);
  if (layout.version == 3) putLe32(out, 0x1C, uint32_t(layout.devices.size()));
  if (layout.version >= 2) {
    for (const LaterDevice& device : layout.devices) {
      Bytes entry(16, 0);
      putLe32(entry, 0, device.type);
      putLe32(entry, 4, device.clock);
      putLe32(entry, 8, device.panning);
      out.insert(out.end(), entry.begin(), entry.end());
    }
    // Version 2 has no count, so a zero entry closes the list. A full list of 64 goes without it,
    // since readDevices in chip_case.cpp stops there anyway.
    if (layout.version == 2 && layout.devices.size() < 64) out.insert(out.end(), 16, 0);
  }
  if (layout.version >= 2 && layout.hasTags) {
    // Each offset is the size of the output just before its block is appended, so it has to be
    // stored first.
    putLe32(out, 16, uint32_t(out.size()));
    const std::string mark = layout.utf8Tags ? "[S98]\xEF\xBB\xBF" : "[S98]";
    out.insert(out.end(), mark.begin(), mark.end());
    out.insert(out.end(), layout.tags.begin(), layout.tags.end());
    out.push_back(0);
  } else if (hasTitle) {
    putLe32(out, 16, uint32_t(out.size()));
    out.insert(out.end(), title.begin(), title.end());
    out.push_back(0);
  }
  // Taken before the stream is appended, as both offsets below build on it. With version 3, one
  // device and no title or tags, the data begins at 32 + 16 = 48, and a loop 6 bytes into the
  // stream is stored as 54.
  const uint32_t newData = uint32_t(out.size());
  uint32_t loopInStream = UINT32_MAX;
  const Bytes stream =
      rewriteStream(version0Image, dataOffset, loopOffset, layout.waitFactor, loopInStream);
  putLe32(out, 20, newData);
  putLe32(out, 24, loopOffset != 0 && loopInStream != UINT32_MAX ? newData + loopInStream : 0);
  out.insert(out.end(), stream.begin(), stream.end());
  return out;
}

