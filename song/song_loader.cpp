// loadSong: reads an S98 file whole (plain, gzip, gzip-compressed tar, or with a zlib-compressed
// image), checks its header and hands back a detached Song; and the Song's destroy entry.
//
// Bounds kept here, beyond the outer forms themselves:
// - A tar archive is taken only when its content holds at least 515 bytes, so that the "S98"
//   looked for at offsets 512 to 514 lies inside what was read.
// - gzip content that zlib reports damaged or cut off (a bad check sum, a truncated stream) is
//   refused even when part of it decoded, so that a broken file never plays as a shorter song.
// - The loader does not check the offsets of the header against the image: the readers keep
//   their own bounds (sequencer.cpp, song_info.cpp).
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "song/sequencer.h"
#include "song/song.h"

namespace {
constexpr uint32_t kGzipGrowthStep = 0x4000;
constexpr uint32_t kMinimumGzipContent = 16;
constexpr uint32_t kTarHeaderBlock = 512;
const uint8_t kS98Magic[4] = {'S', '9', '8', '0'};

void destroySong(Song* handle) {
  Song* song = handle->player.self;
  std::free(song->songImage);
  std::free(song);
}

// Releases a partly built song; every file and reader has been closed by then.
Song* giveUp(Song* song) {
  destroySong(song);
  return nullptr;
}

bool startsWithS98(const uint8_t* bytes) { return std::memcmp(bytes, kS98Magic, 3) == 0; }

// Reads the whole file into songImage with one read.
bool readWholeFile(Song* song, const char* fileName) {
  std::FILE* file = std::fopen(fileName, "rb");
  if (file == nullptr) return false;
  long size = -1;
  if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
  if (size < 0 || uint64_t(size) > UINT32_MAX || std::fseek(file, 0, SEEK_SET) != 0) {
    std::fclose(file);
    return false;
  }
  song->songImage = static_cast<uint8_t*>(std::malloc(size_t(size)));
  if (song->songImage == nullptr) {
    std::fclose(file);
    return false;
  }
  const size_t read = std::fread(song->songImage, 1, size_t(size), file);
  std::fclose(file);
  song->imageLength = uint32_t(size);
  return read == size_t(size);
}

// Decompresses the whole gzip content into songImage, growing it in steps; gives the count of
// content bytes, or -1 on any error (the buffer is still owned by the song then).
int64_t readGzipContent(Song* song, gzFile reader) {
  uint64_t capacity = song->imageLength;
  int64_t count = 0;
  do {
    capacity += kGzipGrowthStep;
    if (capacity > UINT32_MAX) return -1;
    void* grown = std::realloc(song->songImage, size_t(capacity));
    if (grown == nullptr) return -1;
    song->songImage = static_cast<uint8_t*>(grown);
    const z_off_t position = gztell(reader);
    if (position < 0) return -1;
    const int stored = gzread(reader, song->songImage + position, unsigned(capacity - position));
    if (stored == -1) return -1;
    count = gztell(reader);
    if (count < 0) return -1;
  } while (!gzeof(reader));
  int error = Z_OK;
  gzerror(reader, &error);
  return error == Z_OK ? count : -1;
}

// Replaces the raw gzip file in songImage by the S98 image it holds.
bool unwrapGzip(Song* song, const char* fileName) {
  gzFile reader = gzopen(fileName, "rb");
  if (reader == nullptr) return false;
  bool unwrapped = false;
  int64_t count = gzeof(reader) ? -1 : readGzipContent(song, reader);
  if (count >= kMinimumGzipContent) {
    uint8_t* content = song->songImage;
    if (startsWithS98(content)) {
      unwrapped = true;
    } else if (count >= kTarHeaderBlock + 3 && startsWithS98(content + kTarHeaderBlock)) {
      count -= kTarHeaderBlock;
      std::memmove(content, content + kTarHeaderBlock, size_t(count));
      unwrapped = true;
    }
  }
  if (unwrapped) {
    void* shrunk = std::realloc(song->songImage, size_t(count));
    if (shrunk != nullptr) song->songImage = static_cast<uint8_t*>(shrunk);
    song->imageLength = uint32_t(count);
  }
  gzclose(reader);
  return unwrapped;
}

// Inflates the zlib stream stored from dataOffset on into a block of inflatedSize bytes, which
// becomes the image.
bool inflateImage(Song* song) {
  const uint32_t capacity = song->header.inflatedSize;
  uint8_t* inflated = static_cast<uint8_t*>(std::malloc(capacity));
  if (inflated == nullptr) return false;
  const uint32_t dataOffset = song->header.dataOffset;
  const bool hasStream = dataOffset < song->imageLength;
  uLongf inflatedLength = capacity;
  const int result = uncompress(inflated, &inflatedLength,
                                hasStream ? song->songImage + dataOffset : song->songImage,
                                hasStream ? song->imageLength - dataOffset : 0);
  if (result != Z_OK) {
    std::free(inflated);
    return false;
  }
  std::free(song->songImage);
  song->songImage = inflated;
  song->imageLength = uint32_t(inflatedLength);
  return true;
}
}  // namespace

Song* loadSong(const char* fileName) {
  Song* song = static_cast<Song*>(std::malloc(sizeof(Song)));
  if (song == nullptr) return nullptr;
  std::memset(song, 0, sizeof(Song));
  song->player.self = song;
  song->songImage = nullptr;
  if (fileName == nullptr || !readWholeFile(song, fileName)) return giveUp(song);
  const bool gzip = song->imageLength >= 2 && song->songImage[0] == 0x1F &&
                    song->songImage[1] == 0x8B;
  if (gzip && !unwrapGzip(song, fileName)) return giveUp(song);
  if (song->imageLength < kS98HeaderSize) return giveUp(song);
  song->header = decodeS98Header(song->songImage);
  if (std::memcmp(song->header.magic, kS98Magic, sizeof kS98Magic) != 0) {
    return giveUp(song);
  }
  if (song->header.inflatedSize != 0 && !inflateImage(song)) return giveUp(song);
  song->cursor = nullptr;
  song->timeMs = 0;
  song->framesOwed = 0;
  song->ending = songEnding;
  song->endsReached = 0;
  song->fadeFramesLeft = -1;
  setSequencerEntries(&song->player);
  setSongChip(song, nullptr);
  song->player.destroy = destroySong;
  return song;
}
