// The 28-byte header at the start of every S98 image, and the command bytes of its stream.
#pragma once
#include <cstdint>

namespace song {

struct S98Header {
  uint8_t magic[4];       // "S98" and the version character: '0', or '1' to '3' (s98_layout.h)
  uint32_t unread4;       // version 0: not read, the tick is always 10 ms; later: tick numerator
  uint32_t unread8;       // version 0: not read; later: tick denominator
  uint32_t inflatedSize;  // version 0: 0 for a stored image, else the inflate buffer size;
                          // later versions: not read (they have no compressed image)
  uint32_t titleOffset;   // 0: no title; version 3: the tag block (song_tags.h)
  uint32_t dataOffset;    // first command of the stream
  uint32_t loopOffset;    // 0: no loop
};

constexpr uint32_t kS98HeaderSize = 28;

// Command bytes of the stream; in a version 0 file every other byte from 0x02 to 0xFD ends it
// (command_stream.h has the rule of the later versions).
constexpr uint8_t kS98WriteBank0 = 0x00;
constexpr uint8_t kS98WriteBank1 = 0x01;
constexpr uint8_t kS98WaitTicks = 0xFE;  // followed by a 7-bit-group count n: n + 2 ticks
constexpr uint8_t kS98WaitOneTick = 0xFF;

// Decodes the little-endian header fields from the first 28 bytes of an image.
S98Header decodeS98Header(const uint8_t* bytes);

}  // namespace song
