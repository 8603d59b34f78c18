// Decoding of the S98 header's little-endian fields.
#include "song/s98_header.h"

#include <cstring>

namespace song {

namespace {
// Built byte by byte, so p needs no alignment: 10 27 00 00 gives 10000.
uint32_t readLe32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
}  // namespace

// Checks neither length nor magic; the caller must hold 28 readable bytes, as openImage makes
// sure.
S98Header decodeS98Header(const uint8_t* bytes) {
  S98Header header;
  std::memcpy(header.magic, bytes, 4);
  header.unread4 = readLe32(bytes + 4);
  header.unread8 = readLe32(bytes + 8);
  header.inflatedSize = readLe32(bytes + 12);
  header.titleOffset = readLe32(bytes + 16);
  header.dataOffset = readLe32(bytes + 20);
  header.loopOffset = readLe32(bytes + 24);
  return header;
}

}  // namespace song
