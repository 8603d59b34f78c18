// Song information: the title and length shown for a file, read from a short-lived Song.
#pragma once
#include <cstdint>

#include "song/song.h"

namespace song {

// Loads the file with `settings`, writes its title into `title` (at most `titleCapacity` bytes
// with the zero byte) and its full length in ms (SongLengths) into `lengthMs`, and destroys the
// song again. A stored title replaces what `title` held; with none, " [ ", the file's own name
// and "]" are appended to it. 1: loaded and written; 0: the file could not be loaded and nothing
// was written. Either pointer may be null, and is then not written.
int32_t getSongInfo(const char* fileName, char* title, int32_t titleCapacity, int32_t* lengthMs,
                    const SongSettings& settings);

// getSongInfo's title of a loaded song read from `fileName`, into `title`.
void writeSongTitle(const Song* song, const char* fileName, char* title, int32_t titleCapacity);

// The playing times of a song.
struct SongLengths {
  int32_t firstPassMs;  // from the start of the stream to its first end byte
  int32_t loopMs;       // one pass of the loop stretch; -1 when the song does not loop, or when
                        // its loop stretch lets no time pass and so is never played again
  int32_t fullMs;       // the whole playing time with the song's ending: the first pass for an
                        // endless song or one without a loop, else the first pass, the further
                        // passes of the loop, and the fade
};

// The lengths of a loaded song with its own ending setting; INT32_MAX where a length is longer.
SongLengths measureSongLengths(const Song* song);

// Milliseconds of all waits from dataOffset to the first end byte, the loop not followed. The
// walk keeps the sequencer's bounds: a stream leaving the image ends there, and a length beyond
// INT32_MAX ms is given as INT32_MAX.
int32_t measureSongLength(const Song* song);

}  // namespace song
