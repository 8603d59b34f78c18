// readS98Image.
//
// Bounds kept here, beyond those of reading the file (file_content.cpp):
// - An inflatedSize beyond kMaxSongContentBytes is refused before anything is allocated for it,
//   as a damaged file is.
// - Offsets of a version 0 header are not checked against the image: the readers keep their own
//   bounds (sequencer.cpp, song_info.cpp). A version 1 to 3 header, read only when asked for, is
//   checked whole (s98_layout.h) and refused when it breaks a bound, but for its title or tag
//   offset: one that points nowhere useful only leaves the file untitled.
// - Only a version 0 image is ever inflated: the later headers hold no inflated size.
#include "song/s98_image.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>

namespace song {

namespace {

S98ImageFault fail(S98Image* image, S98ImageFault fault) {
  std::free(image->bytes);
  image->bytes = nullptr;
  image->length = 0;
  return fault;
}

// Inflates the zlib stream stored from dataOffset on into a block of inflatedSize bytes, which
// becomes the image.
S98ImageFault inflateImage(S98Image* image) {
  const uint32_t capacity = image->header.inflatedSize;
  if (capacity > kMaxSongContentBytes) return S98ImageFault::imageTooLarge;
  uint8_t* inflated = static_cast<uint8_t*>(std::malloc(capacity));
  if (inflated == nullptr) return S98ImageFault::damagedImage;
  const uint32_t dataOffset = image->header.dataOffset;
  const bool hasStream = dataOffset < image->length;
  uLongf inflatedLength = capacity;
  const int result = uncompress(inflated, &inflatedLength,
                                hasStream ? image->bytes + dataOffset : image->bytes,
                                hasStream ? image->length - dataOffset : 0);
  if (result != Z_OK) {
    std::free(inflated);
    return S98ImageFault::damagedImage;
  }
  std::free(image->bytes);
  image->bytes = inflated;
  image->length = uint32_t(inflatedLength);
  return S98ImageFault::none;
}

// The version, tick and devices of the image, and for a zlib image its inflated stream.
S98ImageFault readLayout(S98Image* image, bool laterVersions) {
  const int32_t version = s98Version(image->header);
  if (version == 0) {
    image->layout = version0S98Layout();
    image->layout.titleOffset = image->header.titleOffset;
    image->zlibImage = image->header.inflatedSize != 0;
    return image->zlibImage ? inflateImage(image) : S98ImageFault::none;
  }
  if (!laterVersions || version < 1 || version > 3) return S98ImageFault::unreadVersion;
  image->layoutFault =
      readLaterS98Layout(image->bytes, image->length, image->header, image->layout);
  return image->layoutFault == S98LayoutFault::none ? S98ImageFault::none
                                                    : S98ImageFault::brokenLayout;
}

S98ImageFault openImage(const char* fileName, bool laterVersions, S98Image* image) {
  SongFileContent content;
  image->fileFault = readSongFile(fileName, &content);
  if (image->fileFault != SongFileFault::none) return S98ImageFault::file;
  image->bytes = content.bytes;
  image->length = content.length;
  image->form = content.form;
  if (image->length == 0) return S98ImageFault::empty;
  if (image->length < 3 || std::memcmp(image->bytes, "S98", 3) != 0) return S98ImageFault::noHeader;
  if (image->length < kS98HeaderSize) return S98ImageFault::shortHeader;
  image->header = decodeS98Header(image->bytes);
  return readLayout(image, laterVersions);
}

}  // namespace

S98ImageFault readS98Image(const char* fileName, bool laterVersions, S98Image* image) {
  std::memset(image, 0, sizeof *image);
  const S98ImageFault fault = openImage(fileName, laterVersions, image);
  return fault == S98ImageFault::none ? fault : fail(image, fault);
}

}  // namespace song
