// Walking the tag block of a version 2 or 3 image, every read kept inside the image. Version 2
// has no tags of its own, but files of it are found with a version 3 tag block in place of the
// title; those are read as version 3's.
#include "song/song_tags.h"

#include <cstring>

namespace song {

namespace {

// Finds a tag block inside an S98 image and cuts it into names and values without copying: the
// pointers handed out lead into the image and hold only while it is kept. findS98TagsInImage
// bounds the text, nextS98Tag takes one line at a time from a position the caller keeps, and
// findS98TagValue runs that walk from 0. Names and values have no closing zero byte, so their
// lengths must go with them.
const char kTagMark[] = "[S98]";
constexpr uint32_t kTagMarkLength = 5;
const uint8_t kUtf8Mark[3] = {0xEF, 0xBB, 0xBF};

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool sameName(const char* name, uint32_t length, const char* wanted) {
  if (std::strlen(wanted) != length) return false;
  for (uint32_t i = 0; i < length; ++i) {
    if (lowerAscii(name[i]) != lowerAscii(wanted[i])) return false;
  }
  return true;
}

}  // namespace

bool findS98Tags(const Song& song, S98TagBlock& block) {
  return findS98TagsInImage(song.songImage, song.imageLength, song.layout.version,
                            song.layout.titleOffset, block);
}

bool findS98TagsInImage(const uint8_t* image, uint32_t length, uint32_t version, uint32_t offset,
                        S98TagBlock& block) {
  // The offset is checked before the subtraction below, which would otherwise wrap round.
  if (version < 2 || offset == 0 || offset >= length) return false;
  const uint32_t available = length - offset;
  const uint8_t* at = image + offset;
  if (available < kTagMarkLength || std::memcmp(at, kTagMark, kTagMarkLength) != 0) return false;
  uint32_t skip = kTagMarkLength;
  block.utf8 = available - skip >= sizeof kUtf8Mark &&
               std::memcmp(at + skip, kUtf8Mark, sizeof kUtf8Mark) == 0;
  if (block.utf8) skip += sizeof kUtf8Mark;
  block.text = reinterpret_cast<const char*>(at + skip);
  // An image that ends right after the marks leaves 0 bytes to search: the block is then empty,
  // but still found.
  const void* zero = std::memchr(block.text, 0, available - skip);
  block.length = zero != nullptr ? uint32_t(static_cast<const char*>(zero) - block.text)
                                 : available - skip;
  return true;
}

bool nextS98Tag(const S98TagBlock& block, uint32_t& at, S98Tag& tag) {
  while (at < block.length) {
    const char* line = block.text + at;
    const void* newline = std::memchr(line, '\n', block.length - at);
    uint32_t lineLength =
        newline != nullptr ? uint32_t(static_cast<const char*>(newline) - line) : block.length - at;
    // Moves on before the 0x0D is trimmed: "a=b\r\n" advances `at` by 5, while the line shrinks
    // from 4 bytes to 3.
    at += lineLength + (newline != nullptr ? 1 : 0);
    if (lineLength > 0 && line[lineLength - 1] == '\r') --lineLength;
    if (lineLength == 0) continue;
    const void* equals = std::memchr(line, '=', lineLength);
    tag.name = line;
    if (equals == nullptr) {
      tag.nameLength = lineLength;
      tag.value = line + lineLength;
      tag.valueLength = 0;
    } else {
      tag.nameLength = uint32_t(static_cast<const char*>(equals) - line);
      // Only the first '=' splits: "title=a=b" gives a name of 5 bytes and the value "a=b", 9 - 5
      // - 1 = 3.
      tag.value = line + tag.nameLength + 1;
      tag.valueLength = lineLength - tag.nameLength - 1;
    }
    return true;
  }
  return false;
}

bool findS98TagValue(const S98TagBlock& block, const char* name, S98Tag& tag) {
  uint32_t at = 0;
  S98Tag candidate;
  while (nextS98Tag(block, at, candidate)) {
    // Of repeated names, the first with a value wins; `tag` stays untouched when none matches.
    if (candidate.valueLength > 0 && sameName(candidate.name, candidate.nameLength, name)) {
      tag = candidate;
      return true;
    }
  }
  return false;
}

}  // namespace song
