// Wrapping fuzz inputs in the accepted outer forms, with the test fixtures' gzip and tar writers.
#include "fuzz_forms.h"

#include <zlib.h>

#include <cstdlib>

#include "song/s98_header.h"
#include "support/s98_writer.h"

using namespace song;

namespace {
uint32_t le32(const uint8_t* bytes) {
  return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
         uint32_t(bytes[3]) << 24;
}

// Compresses the whole image, header included, behind a plain copy of its first dataOffset bytes:
// 100 bytes with offset 40 give 40 plain bytes, then all 100 packed. The image must hold a full
// header, which wrapInForm checks first.
Bytes zlibImage(const Bytes& image) {
  uint32_t dataOffset = le32(&image[20]);
  // An offset equal to the image's size is kept; the plain part is then the entire image.
  if (dataOffset < kS98HeaderSize || dataOffset > image.size()) dataOffset = kS98HeaderSize;
  Bytes stored(image.begin(), image.begin() + dataOffset);
  if (le32(&image[12]) == 0) putLe32(stored, 12, uint32_t(image.size()));
  putLe32(stored, 20, dataOffset);
  uLongf length = compressBound(uLong(image.size()));
  Bytes packed(length);
  if (compress(packed.data(), &length, image.data(), uLong(image.size())) != Z_OK) std::abort();
  // compress has lowered length from the bound to the bytes it wrote, so the unused tail of packed
  // is left out.
  stored.insert(stored.end(), packed.begin(), packed.begin() + length);
  return stored;
}
}  // namespace

Bytes wrapInForm(FuzzForm form, const uint8_t* payload, size_t size) {
  const Bytes content(payload, payload + size);
  switch (form) {
    case FuzzForm::gzip:
      return gzipBytes(content);
    case FuzzForm::tarGzip:
      return gzipBytes(tarArchive(content));
    case FuzzForm::zlibImage:
      return content.size() < kS98HeaderSize ? content : zlibImage(content);
    case FuzzForm::asIs:
      break;
  }
  return content;
}
