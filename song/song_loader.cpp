// loadSong: reads an S98 file whole (plain, gzip, gzip-compressed tar, or with a zlib-compressed
// image), checks its header and hands back a detached Song; and the Song's destroy entry.
//
// Bounds kept here, beyond those of reading the file (file_content.cpp):
// - An inflatedSize beyond kMaxSongContentBytes is refused before anything is allocated for it,
//   as a damaged file is.
// - The loader does not check the offsets of the header against the image: the readers keep
//   their own bounds (sequencer.cpp, song_info.cpp).
#include <zlib.h>

#include <cstdlib>
#include <cstring>

#include "song/file_content.h"
#include "song/sequencer.h"
#include "song/song.h"

namespace {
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

// Inflates the zlib stream stored from dataOffset on into a block of inflatedSize bytes, which
// becomes the image.
bool inflateImage(Song* song) {
  const uint32_t capacity = song->header.inflatedSize;
  if (capacity > kMaxSongContentBytes) return false;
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
  SongFileContent content;
  if (readSongFile(fileName, &content) != SongFileFault::none) return giveUp(song);
  song->songImage = content.bytes;
  song->imageLength = content.length;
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
