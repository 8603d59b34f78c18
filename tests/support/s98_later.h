// Test fixtures in the later S98 versions (1 to 3): a version 0 image, or a stream with writes to
// several devices, rewritten with another header: version, tick, device list and tag block.
//
//   LaterLayout layout;                       // version 3, one OPNA at 7,987,200 Hz, 10/1000 ticks
//   layout.tags = "title=Song\nartist=Me\n";
//   Bytes v3 = rewriteAsLater(S98Writer().write(0x28, 0xF0).wait(3).end().image(), layout);
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "support/s98_writer.h"

struct LaterDevice {
  uint32_t type;
  uint32_t clock;
  uint32_t panning;
};

constexpr uint32_t kOpnaType = 4;
constexpr uint32_t kPc98OpnaClock = 7987200;

struct LaterLayout {
  uint32_t version = 3;
  uint32_t tickNumerator = 10;
  uint32_t tickDenominator = 1000;
  // Version 3: the count and entries; version 2: the entries and a closing entry of type 0.
  std::vector<LaterDevice> devices = {{kOpnaType, kPc98OpnaClock, 0}};
  bool hasTags = false;   // versions 2 and 3: a tag block "[S98]" ... 0 in place of the title
  std::string tags;       // its lines, name=value separated by 0x0A
  bool utf8Tags = false;  // with the byte-order mark after "[S98]"
  uint32_t waitFactor = 1;  // every wait's ticks multiplied by this
};

// Rewrites an image built as version 0 (S98Writer's): its title (kept as the title of version 1
// and 2, and of version 3 when it has no tag block), its stream up to the first wait-or-write
// that is neither (written as 0xFD), and its loop point. Writes 0x00 to 0x7F are copied as they
// stand, so S98Writer::writeTo's writes to later devices carry over.
Bytes rewriteAsLater(const Bytes& version0Image, const LaterLayout& layout);
