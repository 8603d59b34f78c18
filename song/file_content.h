// Reading a song file's content whole, within one bound: a plain file as it stands, or what a
// gzip file decompresses to (the S98 file itself, or a tar archive whose first member it is).
// The loader and the command-line player read files through it alike.
#pragma once
#include <cstdint>

namespace song {

// The most bytes a song's content may hold in any form: the file as read, its gzip content and
// an inflated image alike. Real songs hold a few MB; a file beyond this is refused as damaged,
// so that no file can make a load take more memory or time than this much content costs.
constexpr uint32_t kMaxSongContentBytes = 64u << 20;

enum class SongFileForm { plain, gzip, tarGzip };

enum class SongFileFault {
  none,
  cannotOpen,   // missing, unreadable, or not a regular file
  cannotRead,   // opened, but its size could not be taken or it could not be read whole
  tooLarge,     // the file or its gzip content holds more than kMaxSongContentBytes
  damagedGzip,  // the gzip data is damaged or cut off (its header included)
  shortGzip,    // the gzip content holds fewer than 16 bytes
  noS98InGzip,  // the gzip content holds "S98" neither at its start nor after a tar header
};

struct SongFileContent {
  uint8_t* bytes;  // one heap block (std::malloc), owned by the caller; null after a failure
  uint32_t length;
  SongFileForm form;
};

// Reads `fileName` into `content`. For a gzip file the content is what it decompresses to, the
// tar header block dropped when the S98 file is the first member of a tar archive (the rest of
// the archive then follows it). On any fault nothing is left allocated or open.
SongFileFault readSongFile(const char* fileName, SongFileContent* content);

}  // namespace song
