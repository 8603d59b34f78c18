// Opening an S98 image: the file read whole in any of its forms (file_content.h), its header
// checked, its layout read, and a version 0 image that is zlib-compressed inflated. The loader
// and the command-line player's inspector open files through it alike, so that both tell a
// file's form and faults by the same rules.
#pragma once
#include <cstdint>

#include "song/file_content.h"
#include "song/s98_header.h"
#include "song/s98_layout.h"

namespace song {

enum class S98ImageFault {
  none,
  file,           // the file could not be read: `fileFault` says why
  empty,          // the content holds no byte
  noHeader,       // the content does not begin with "S98"
  shortHeader,    // the content is shorter than the 28-byte header
  unreadVersion,  // a version that is not read now: not 0 to 3, or 1 to 3 while they are off
  brokenLayout,   // a version 1 to 3 header that breaks a bound: `layoutFault` says which
  imageTooLarge,  // a zlib image whose inflatedSize is beyond kMaxSongContentBytes
  damagedImage,   // a zlib image that does not inflate whole within its inflatedSize
};

struct S98Image {
  uint8_t* bytes;           // one heap block (std::malloc), owned by the caller; null after a fault
  uint32_t length;          // bytes in `bytes`: the unwrapped and, for a zlib image, inflated image
  SongFileForm form;        // the outer form, once the file was read
  bool zlibImage;           // the stored image is zlib-compressed (version 0, inflatedSize not 0)
  S98Header header;         // the stored header, as it stood before inflating; once it was read
  S98Layout layout;         // version, tick and devices; for brokenLayout, as far as they were read
  SongFileFault fileFault;  // for S98ImageFault::file
  S98LayoutFault layoutFault;  // for S98ImageFault::brokenLayout
};

// Opens `fileName` into `image`, reading versions 1 to 3 only when `laterVersions` is true. On
// a fault nothing is left allocated or open; `form`, `zlibImage` and `header` still tell what
// was known by then.
S98ImageFault readS98Image(const char* fileName, bool laterVersions, S98Image* image);

}  // namespace song
