// Outer forms through zlib: deflate with a gzip wrapper (no name, time 0, so that the output is
// the same on every run), a ustar archive of one member, and zlib's compress2.
#include "s98_forms.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>

namespace compose {

namespace {
// Wraps a finished S98 image in memory, leaving the input as it was and returning false on
// failure. The gzip and tar forms share deflateGzip, the tar form first laying out its archive in
// a buffer of its own. The zlib form copies the head of the image and appends a compressed stream.
constexpr size_t kTarBlock = 512;

bool deflateGzip(const std::vector<uint8_t>& input, std::vector<uint8_t>* out) {
  z_stream stream{};
  // A window of 2^15 bytes; the added 16 asks zlib for a gzip wrapper instead of its own.
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK)
    return false;
  out->resize(deflateBound(&stream, static_cast<uLong>(input.size())) + 32);
  stream.next_in = const_cast<Bytef*>(input.data());
  stream.avail_in = static_cast<uInt>(input.size());
  stream.next_out = out->data();
  stream.avail_out = static_cast<uInt>(out->size());
  // All input goes through in this one call, so any result but Z_STREAM_END means the output is
  // incomplete.
  int result = deflate(&stream, Z_FINISH);
  out->resize(stream.total_out);
  deflateEnd(&stream);
  return result == Z_STREAM_END;
}

// Writes width - 1 octal digits with leading zeros, and snprintf's terminator takes the last byte:
// 0644 in 8 bytes becomes 0000644 and a zero byte.
void putOctal(uint8_t* field, size_t width, unsigned long value) {
  std::snprintf(reinterpret_cast<char*>(field), width, "%0*lo", static_cast<int>(width - 1), value);
}
}  // namespace

bool gzipForm(const std::vector<uint8_t>& image, std::vector<uint8_t>* out) {
  return deflateGzip(image, out);
}

bool tarGzipForm(const std::vector<uint8_t>& image, const std::string& memberName,
                 std::vector<uint8_t>* out) {
  // The name field is 100 bytes, so 99 characters still leave a zero byte after the name.
  if (memberName.empty() || memberName.size() >= 100) return false;
  std::vector<uint8_t> tar(kTarBlock, 0);
  uint8_t* header = tar.data();
  std::memcpy(header, memberName.data(), memberName.size());
  putOctal(header + 100, 8, 0644);          // mode
  putOctal(header + 108, 8, 0);             // owner
  putOctal(header + 116, 8, 0);             // group
  putOctal(header + 124, 12, image.size()); // size
  putOctal(header + 136, 12, 0);            // modification time
  header[156] = '0';                        // a regular file
  std::memcpy(header + 257, "ustar\0" "00", 8);
  std::memset(header + 148, ' ', 8);        // the checksum counts its own field as spaces
  unsigned long sum = 0;
  for (size_t i = 0; i < kTarBlock; ++i) sum += header[i];
  // Six digits and a zero byte leave the eighth byte as the space set above.
  std::snprintf(reinterpret_cast<char*>(header + 148), 8, "%06lo", sum);
  tar.insert(tar.end(), image.begin(), image.end());
  // Rounds up to whole blocks and adds the two zero blocks that end an archive: a 1000-byte image
  // gives 1512, then 1536, then 2560 bytes.
  tar.resize((tar.size() + kTarBlock - 1) / kTarBlock * kTarBlock + 2 * kTarBlock, 0);
  return deflateGzip(tar, out);
}

bool zlibImageForm(const std::vector<uint8_t>& image, std::vector<uint8_t>* out) {
  if (image.size() < 28) return false;
  uint32_t dataOffset = image[20] | image[21] << 8 | image[22] << 16 | static_cast<uint32_t>(image[23]) << 24;
  // The head that is kept must include bytes 12 to 15, which are overwritten below.
  if (dataOffset < 28 || dataOffset > image.size()) return false;
  uLongf packedSize = compressBound(static_cast<uLong>(image.size()));
  std::vector<uint8_t> packed(packedSize);
  if (compress2(packed.data(), &packedSize, image.data(), static_cast<uLong>(image.size()),
                Z_BEST_COMPRESSION) != Z_OK)
    return false;
  out->assign(image.begin(), image.begin() + dataOffset);
  uint32_t inflated = static_cast<uint32_t>(image.size());
  for (int i = 0; i < 4; ++i) (*out)[12 + i] = static_cast<uint8_t>(inflated >> (8 * i));
  out->insert(out->end(), packed.begin(), packed.begin() + packedSize);
  return true;
}

}  // namespace compose
