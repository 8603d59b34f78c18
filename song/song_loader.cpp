// loadSong: reads an S98 file whole (plain, gzip, gzip-compressed tar, or with a zlib-compressed
// image), checks its header and hands back a detached Song; and the Song's destroy entry.
//
// Bounds kept here, beyond those of reading the file (file_content.cpp):
// - An inflatedSize beyond kMaxSongContentBytes is refused before anything is allocated for it,
//   as a damaged file is.
// - The loader does not check the offsets of a version 0 header against the image: the readers
//   keep their own bounds (sequencer.cpp, song_info.cpp). A version 1 to 3 header, read only when
//   the setting asks for it, is checked whole (s98_layout.h) and refused when it breaks a bound.
// - Only a version 0 image is ever inflated: the later headers hold no inflated size.
#include <zlib.h>

#include <cstdlib>
#include <cstring>

#include "song/file_content.h"
#include "song/later_versions.h"
#include "song/sequencer.h"
#include "song/song.h"

namespace {

void destroySong(Song* handle) {
  Song* song = handle->player.self;
  releaseSongDevices(song);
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

// The version, tick and devices of the image; false for a version the loader does not read
// now, or a later header that breaks its bounds.
bool readLayout(Song* song, bool laterVersionsToo) {
  const int32_t version = s98Version(song->header);
  if (version == 0) {
    song->layout = version0S98Layout();
    return song->header.inflatedSize == 0 || inflateImage(song);
  }
  return laterVersionsToo &&
         readLaterS98Layout(song->songImage, song->imageLength, song->header, song->layout);
}
}  // namespace

Song* loadSong(const char* fileName) { return loadSongReading(fileName, laterVersionsRead()); }

Song* loadSongReading(const char* fileName, bool laterVersionsToo) {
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
  if (!readLayout(song, laterVersionsToo)) return giveUp(song);
  song->tickClock = makeTickClock(song->layout.tickNumerator, song->layout.tickDenominator);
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
