// The host's file-information entry: title and length of a named file, or, without a name, of
// the file playing or else of the file named last, one call at a time.
#pragma once
#include "platform/win32.h"

namespace song {

// Room for a file name with its zero byte, and the room assumed for every title buffer handed
// to GetFileInfo: the host passes none, and Play's own buffer holds 256 bytes.
constexpr int kCurrentFileCapacity = 256;
constexpr int kHostTitleCapacity = 256;

// 1 while free, 0 while a GetFileInfo call holds it.
extern volatile LONG infoLock;
// The name last given to GetFileInfo; only touched while infoLock is held.
extern char currentFile[kCurrentFileCapacity];

// The file playing now, from Play until Stop; empty when none. Only touched while infoLock is held.
extern char playingFile[kCurrentFileCapacity];

// A null or empty name stands for the file playing, or when none plays for the file named last.
// When the file cannot be loaded, the title and the length are left as they were.
void OMBRIX_CDECL GetFileInfo(const char* fileName, char* title, int* lengthMs);

// Names the file playing from now on; null when playback has stopped. A name that does not fit
// leaves none named, so that a question without a name is answered as when nothing plays.
void setPlayingFile(const char* fileName);

}  // namespace song
