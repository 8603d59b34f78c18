// Opening a file for reading only when it is a regular file, in a way that cannot block: a FIFO,
// a device or a folder given where a song, a sample or the settings file is expected would stall
// the caller's thread (a FIFO's open waits for a writer), so it is refused as a file that cannot
// be read.
#pragma once
#include <cstdio>

namespace platform {

// A read-only descriptor of the file (binary on Windows); -1 when it cannot be opened or is not
// a regular file. Closed with closeRegularFileDescriptor, or handed on to whatever takes it over.
int openRegularFileDescriptor(const char* path);
void closeRegularFileDescriptor(int descriptor);

// The same file as a stream opened for binary reading ("rb"); null on the same failures.
std::FILE* openRegularFile(const char* path);

}  // namespace platform
