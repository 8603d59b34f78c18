// Song information: the title and length shown for a file, read from a short-lived Song.
#pragma once
#include <cstdint>

#include "song/song.h"

// Loads the file, writes its title into `title` (at most `titleCapacity` bytes with the zero
// byte) and its length in ms into `lengthMs`, and destroys the song again. A stored title
// replaces what `title` held; with none, " [ ", the file's own name and "]" are appended to it.
// 1: loaded and written; 0: the file could not be loaded and nothing was written. Either
// pointer may be null, and is then not written.
int32_t getSongInfo(const char* fileName, char* title, int32_t titleCapacity, int32_t* lengthMs);

// Milliseconds of all waits from dataOffset to the first end byte, the loop not followed. The
// walk keeps the sequencer's bounds: a stream leaving the image ends there, and a length beyond
// INT32_MAX ms is given as INT32_MAX.
int32_t measureSongLength(const Song* song);
