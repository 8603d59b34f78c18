// readSongFile.
//
// Bounds kept here:
// - Only a regular file is opened, and opening it cannot block (platform/regular_file.h).
// - No more than kMaxSongContentBytes + 1 bytes are ever held: a plain file beyond the bound is
//   refused before its buffer is allocated, and gzip content as soon as it passes the bound.
// - The gzip buffer grows geometrically (by at least kGzipGrowthStep), so a load costs time in
//   proportion to its content, not to the square of it, and its peak memory stays near the
//   bound (see grownCapacity).
// - A tar archive is taken only when its content holds at least 515 bytes, so that the "S98"
//   looked for at offsets 512 to 514 lies inside what was read.
// - gzip content that zlib reports damaged or cut off (a bad check sum, a truncated stream) is
//   refused even when part of it decoded, so that a broken file never plays as a shorter song.
#include "song/file_content.h"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/regular_file.h"

namespace song {

namespace {
constexpr uint32_t kGzipGrowthStep = 0x4000;
constexpr uint32_t kMinimumGzipContent = 16;
constexpr uint32_t kTarHeaderBlock = 512;
// Room for one byte past the bound: content that fills it is known to be too large.
constexpr uint32_t kMostHeld = kMaxSongContentBytes + 1;
constexpr uint32_t kDoublingBound = 4u << 20;

bool startsWithS98(const uint8_t* bytes) { return std::memcmp(bytes, "S98", 3) == 0; }

SongFileFault fail(SongFileContent* content, SongFileFault fault) {
  std::free(content->bytes);
  content->bytes = nullptr;
  content->length = 0;
  return fault;
}

// Reads the whole file into content->bytes with one read.
SongFileFault readWholeFile(const char* fileName, SongFileContent* content) {
  std::FILE* file = platform::openRegularFile(fileName);
  if (file == nullptr) return SongFileFault::cannotOpen;
  long size = -1;
  if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
  if (size < 0 || std::fseek(file, 0, SEEK_SET) != 0) {
    std::fclose(file);
    return SongFileFault::cannotRead;
  }
  if (uint64_t(size) > kMaxSongContentBytes) {
    std::fclose(file);
    return SongFileFault::tooLarge;
  }
  content->bytes = static_cast<uint8_t*>(std::malloc(size > 0 ? size_t(size) : 1));
  if (content->bytes == nullptr) {
    std::fclose(file);
    return SongFileFault::cannotRead;
  }
  const size_t read = std::fread(content->bytes, 1, size_t(size), file);
  std::fclose(file);
  content->length = uint32_t(size);
  return read == size_t(size) ? SongFileFault::none : SongFileFault::cannotRead;
}

// The next size of the gzip buffer: twice the size (by at least the growth step) while that
// stays within kDoublingBound, and past it the most that may be held at once. Where realloc
// copies (the DLL's heap does), growing thus never holds two large blocks together: the peak
// stays within the bound plus kDoublingBound, and each byte is copied a bounded number of times.
uint32_t grownCapacity(uint32_t capacity) {
  uint64_t grown = uint64_t(capacity) * 2;
  if (grown < uint64_t(capacity) + kGzipGrowthStep) grown = uint64_t(capacity) + kGzipGrowthStep;
  return grown > kDoublingBound ? kMostHeld : uint32_t(grown);
}

// Decompresses the whole gzip content into content->bytes, which held the raw file and starts
// at its size; on success content->length is the count of content bytes.
SongFileFault readGzipContent(SongFileContent* content, gzFile reader) {
  uint32_t capacity = content->length;
  int64_t count = 0;
  do {
    if (count > kMaxSongContentBytes) return SongFileFault::tooLarge;
    capacity = grownCapacity(capacity);
    void* grown = std::realloc(content->bytes, capacity);
    if (grown == nullptr) return SongFileFault::cannotRead;
    content->bytes = static_cast<uint8_t*>(grown);
    const z_off_t position = gztell(reader);
    if (position < 0) return SongFileFault::damagedGzip;
    const int stored = gzread(reader, content->bytes + position, unsigned(capacity - position));
    if (stored == -1) return SongFileFault::damagedGzip;
    count = gztell(reader);
    if (count < 0) return SongFileFault::damagedGzip;
  } while (!gzeof(reader));
  if (count > kMaxSongContentBytes) return SongFileFault::tooLarge;
  int error = Z_OK;
  gzerror(reader, &error);
  if (error != Z_OK) return SongFileFault::damagedGzip;
  content->length = uint32_t(count);
  return SongFileFault::none;
}

// Replaces the raw gzip file in content->bytes by the S98 image it holds. The reader opens the
// file afresh, through the same checks as the first read.
SongFileFault unwrapGzip(const char* fileName, SongFileContent* content) {
  const int descriptor = platform::openRegularFileDescriptor(fileName);
  if (descriptor < 0) return SongFileFault::cannotOpen;
  gzFile reader = gzdopen(descriptor, "rb");
  if (reader == nullptr) {
    platform::closeRegularFileDescriptor(descriptor);
    return SongFileFault::cannotRead;
  }
  SongFileFault fault = gzeof(reader) ? SongFileFault::damagedGzip : readGzipContent(content, reader);
  gzclose(reader);
  if (fault != SongFileFault::none) return fault;
  uint32_t count = content->length;
  if (count < kMinimumGzipContent) return SongFileFault::shortGzip;
  uint8_t* bytes = content->bytes;
  if (startsWithS98(bytes)) {
    content->form = SongFileForm::gzip;
  } else if (count >= kTarHeaderBlock + 3 && startsWithS98(bytes + kTarHeaderBlock)) {
    count -= kTarHeaderBlock;
    std::memmove(bytes, bytes + kTarHeaderBlock, count);
    content->form = SongFileForm::tarGzip;
  } else {
    return SongFileFault::noS98InGzip;
  }
  void* shrunk = std::realloc(content->bytes, count);
  if (shrunk != nullptr) content->bytes = static_cast<uint8_t*>(shrunk);
  content->length = count;
  return SongFileFault::none;
}
}  // namespace

SongFileFault readSongFile(const char* fileName, SongFileContent* content) {
  content->bytes = nullptr;
  content->length = 0;
  content->form = SongFileForm::plain;
  if (fileName == nullptr) return SongFileFault::cannotOpen;
  SongFileFault fault = readWholeFile(fileName, content);
  const bool gzip = fault == SongFileFault::none && content->length >= 2 &&
                    content->bytes[0] == 0x1F && content->bytes[1] == 0x8B;
  if (gzip) fault = unwrapGzip(fileName, content);
  return fault == SongFileFault::none ? fault : fail(content, fault);
}

}  // namespace song
