// GetFileInfo: serialises the host's file-information calls with infoLock and keeps the name
// asked about last in currentFile.
//
// A name of kCurrentFileCapacity bytes or more does not fit currentFile. Cutting it would name
// another file, and keeping the old one would answer for the wrong file, so such a name is
// answered for as given and currentFile is emptied: a later call without a name then answers
// nothing rather than for a file that was not the last one named.
#include "song/file_info.h"

#include <cstring>

#include "song/song_info.h"

volatile LONG infoLock = 1;
char currentFile[kCurrentFileCapacity] = "";

namespace {
void takeInfoLock() {
  while (InterlockedExchange(&infoLock, 0) != 1) Sleep(0);
}

void releaseInfoLock() { InterlockedExchange(&infoLock, 1); }

bool fitsCurrentFile(const char* fileName) {
  return strnlen(fileName, kCurrentFileCapacity) < size_t(kCurrentFileCapacity);
}
}  // namespace

void OMBRIX_CDECL GetFileInfo(const char* fileName, char* title, int* lengthMs) {
  takeInfoLock();
  const char* answered = currentFile;
  if (fileName != nullptr && fileName[0] != '\0') {
    if (fitsCurrentFile(fileName)) {
      lstrcpyA(currentFile, fileName);
    } else {
      currentFile[0] = '\0';
      answered = fileName;
    }
  }
  int32_t length = 0;
  if (getSongInfo(answered, title, kHostTitleCapacity, &length) == 1 && lengthMs != nullptr) {
    *lengthMs = length;
  }
  releaseInfoLock();
}
