// loadSong: opens an S98 image (s98_image.h, where its bounds are kept) and hands it back as a
// detached Song, as songFromImage does with one already read; and the Song's destroy entry.
#include <cstdlib>
#include <cstring>

#include "song/s98_image.h"
#include "song/sequencer.h"
#include "song/song.h"

namespace song {

namespace {

void destroySong(Song* handle) {
  Song* song = handle->player.self;
  releaseSongDevices(song);
  std::free(song->songImage);
  std::free(song);
}
}  // namespace

Song* loadSong(const char* fileName, const SongSettings& settings) {
  S98Image image;
  if (readS98Image(fileName, settings.laterVersions, &image) != S98ImageFault::none) return nullptr;
  return songFromImage(&image, settings);
}

Song* songFromImage(S98Image* image, const SongSettings& settings) {
  Song* song = static_cast<Song*>(std::malloc(sizeof(Song)));
  if (song == nullptr) {
    std::free(image->bytes);
    image->bytes = nullptr;
    return nullptr;
  }
  std::memset(song, 0, sizeof(Song));
  song->player.self = song;
  song->songImage = image->bytes;
  song->imageLength = image->length;
  song->header = image->header;
  song->layout = image->layout;
  image->bytes = nullptr;
  song->tickClock = makeTickClock(song->layout.tickNumerator, song->layout.tickDenominator);
  song->ending = settings.ending;
  song->fadeFramesLeft = -1;
  setSequencerEntries(&song->player);
  song->player.destroy = destroySong;
  return song;
}

}  // namespace song
