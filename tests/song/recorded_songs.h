// Songs loaded from S98 images for a test and handed to one recording chip; every song loaded is
// destroyed when the set goes, so a test need not track them.
#pragma once
#include <vector>

#include "recording_chip.h"
#include "song/song.h"
#include "support/s98_writer.h"

class RecordedSongs {
 public:
  explicit RecordedSongs(RecordingChip& chip) : chip_(chip) {}
  ~RecordedSongs();
  RecordedSongs(const RecordedSongs&) = delete;
  RecordedSongs& operator=(const RecordedSongs&) = delete;

  // Writes the image as a file in `form`, loads it with `settings` and hands it the chip; null
  // when it is refused.
  song::Song* load(const Bytes& image, S98Form form = S98Form::plain);

  song::SongSettings settings = song::kDefaultSongSettings;

 private:
  RecordingChip& chip_;
  std::vector<song::Song*> songs_;
};
