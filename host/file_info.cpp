// GetFileInfo: serialises the host's file-information calls with infoLock and keeps the name
// asked about last in currentFile. A host asks about the file it is playing with no name, while
// it may have asked about others (its playlist) in the meantime: so while a file plays, a call
// without a name answers for that file, and only otherwise for the file named last.
//
// A name of kCurrentFileCapacity bytes or more does not fit currentFile. Cutting it would name
// another file, and keeping the old one would answer for the wrong file, so such a name is
// answered for as given and currentFile is emptied: a later call without a name then answers
// nothing rather than for a file that was not the last one named.
#include "host/file_info.h"

#include <cstring>

#include "host/module_state.h"
#include "platform/word_lock.h"
#include "song/song_info.h"

namespace host {

namespace {
void takeInfoLock() { takeWordLock(&moduleState.infoLock); }

void releaseInfoLock() { releaseWordLock(&moduleState.infoLock); }

bool fitsCurrentFile(const char* fileName) {
  return strnlen(fileName, kCurrentFileCapacity) < size_t(kCurrentFileCapacity);
}

// The file a question about `fileName` is answered for, naming it last when it is given. Under
// infoLock.
const char* fileToAnswer(const char* fileName) {
  char* const currentFile = moduleState.currentFile;
  const char* const playingFile = moduleState.playingFile;
  const char* answered = playingFile[0] != '\0' ? playingFile : currentFile;
  if (fileName != nullptr && fileName[0] != '\0') {
    answered = currentFile;
    if (fitsCurrentFile(fileName)) {
      lstrcpyA(currentFile, fileName);
    } else {
      currentFile[0] = '\0';
      answered = fileName;
    }
  }
  return answered;
}

}  // namespace

void OMBRIX_CDECL GetFileInfo(const char* fileName, char* title, int* lengthMs) {
  takeInfoLock();
  const char* answered = fileToAnswer(fileName);
  int32_t length = 0;
  if (song::getSongInfo(answered, title, kHostTitleCapacity, &length, moduleState.settings.songs) == 1 &&
      lengthMs != nullptr) {
    *lengthMs = length;
  }
  releaseInfoLock();
}

void nameFile(const char* fileName) {
  takeInfoLock();
  fileToAnswer(fileName);
  releaseInfoLock();
}

void setPlayingFile(const char* fileName) {
  takeInfoLock();
  if (fileName != nullptr && fitsCurrentFile(fileName)) {
    lstrcpyA(moduleState.playingFile, fileName);
  } else {
    moduleState.playingFile[0] = '\0';
  }
  releaseInfoLock();
}

}  // namespace host
