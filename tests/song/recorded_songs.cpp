// Songs loaded for a test and handed to its recording chip (recorded_songs.h).
#include "recorded_songs.h"


RecordedSongs::~RecordedSongs() {
  for (song::Song* song : songs_) song->player.destroy(song);
}

song::Song* RecordedSongs::load(const Bytes& image, S98Form form) {
  TempFile file = writeS98(image, form);
  song::Song* song = song::loadSong(file.path().c_str(), settings);
  if (song == nullptr) return nullptr;
  songs_.push_back(song);
  chip_.handTo(song);
  return song;
}
