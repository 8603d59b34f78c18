// The tag block of a version 3 S98 image, and of a version 2 image whose title begins as one:
// "[S98]", then lines name=value separated by 0x0A, ended by a zero byte or the image's end;
// UTF-8 when a byte-order mark follows "[S98]", otherwise in the system's multibyte code page.
#pragma once
#include <cstdint>

#include "song/song.h"

namespace song {

struct S98TagBlock {
  const char* text;  // the first line
  uint32_t length;   // bytes up to the zero byte or the image's end
  bool utf8;
};

struct S98Tag {
  const char* name;
  uint32_t nameLength;
  const char* value;
  uint32_t valueLength;  // without a line's closing 0x0D
};

// The song's tag block: false when the song has none (not version 2 or 3, no tag offset, or bytes
// there that do not begin "[S98]", which then read as a plain title).
bool findS98Tags(const Song& song, S98TagBlock& block);
// The same for an image of `length` bytes of S98 version `version` whose title or tag block lies
// at `tagOffset` (S98Layout::titleOffset).
bool findS98TagsInImage(const uint8_t* image, uint32_t length, uint32_t version, uint32_t tagOffset,
                        S98TagBlock& block);

// The tag at `at` (a byte position in the block, 0 for the first): fills `tag`, moves `at` past
// its line and gives true; false once the block is used up. A line without '=' has an empty
// value and is named by the whole line; empty lines are skipped.
bool nextS98Tag(const S98TagBlock& block, uint32_t& at, S98Tag& tag);

// The value of the tag named `name` (compared without regard to ASCII case): false when the
// block has none, or only an empty one.
bool findS98TagValue(const S98TagBlock& block, const char* name, S98Tag& tag);

}  // namespace song
