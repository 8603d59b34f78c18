// The host's file-information entry: title and length of a named file, or of the file named
// last, one call at a time.
#pragma once
#include "platform/win32.h"

// Room for a file name with its zero byte, and the room assumed for every title buffer handed
// to GetFileInfo: the host passes none, and Play's own buffer holds 256 bytes.
constexpr int kCurrentFileCapacity = 256;
constexpr int kHostTitleCapacity = 256;

// 1 while free, 0 while a GetFileInfo call holds it.
extern volatile LONG infoLock;
// The name last given to GetFileInfo; only touched while infoLock is held.
extern char currentFile[kCurrentFileCapacity];

// A null or empty name stands for the file named last. When the file cannot be loaded, the
// title and the length are left as they were.
void OMBRIX_CDECL GetFileInfo(const char* fileName, char* title, int* lengthMs);
