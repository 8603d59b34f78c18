// Songs loaded for a test and handed to its recording chip (recorded_songs.h).
#include "recorded_songs.h"

#include "song/sequencer.h"

RecordedSongs::~RecordedSongs() {
  for (song::Song* song : songs_) song->player.destroy(song);
}

song::Song* RecordedSongs::load(const Bytes& image, S98Form form) {
  TempFile file = writeS98(image, form);
  song::Song* song = song::loadSong(file.path().c_str());
  if (song == nullptr) return nullptr;
  songs_.push_back(song);
  const song::SongChip chip = chip_.port();
  song::setSongChip(song, &chip);
  return song;
}
