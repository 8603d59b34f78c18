// The host's file-information entry: title and length of a named file, or, without a name, of
// the file playing or else of the file named last, one call at a time (moduleState's infoLock,
// currentFile and playingFile, host/module_state.h).
#pragma once
#include "platform/win32.h"

namespace host {

// The room assumed for every title buffer handed to GetFileInfo: the host passes none.
constexpr int kHostTitleCapacity = 256;

// A null or empty name stands for the file playing, or when none plays for the file named last.
// When the file cannot be loaded, the title and the length are left as they were.
void OMBRIX_CDECL GetFileInfo(const char* fileName, char* title, int* lengthMs);

// Names `fileName` as a question about it would, without loading it: Play's own naming of the
// file it plays, which it loads once for its length and its playing.
void nameFile(const char* fileName);

// Names the file playing from now on; null when playback has stopped. A name that does not fit
// leaves none named, so that a question without a name is answered as when nothing plays.
void setPlayingFile(const char* fileName);

}  // namespace host
