// Opening a file for reading only when it is a regular file, in a way that cannot block: a FIFO,
// a device or a folder given where a song, a sample or the settings file is expected would stall
// the caller's thread (a FIFO's open waits for a writer), so it is refused as a file that cannot
// be read.
#pragma once
#include <cstddef>
#include <cstdio>
#include <string>

namespace platform {

// A read-only descriptor of the file (binary on Windows); -1 when it cannot be opened or is not
// a regular file. Closed with closeRegularFileDescriptor, or handed on to whatever takes it over.
int openRegularFileDescriptor(const char* path);
void closeRegularFileDescriptor(int descriptor);

// The same file as a stream opened for binary reading ("rb"); null on the same failures.
std::FILE* openRegularFile(const char* path);

// The most a settings file is read of: real ones hold a few hundred bytes. The module's settings
// stand-in and the player's copy of the user's settings both refuse a larger one, so that neither
// holds more than this much of whatever a path names.
constexpr size_t kMostSettingsFileBytes = 1u << 20;

enum class SmallFileRead { read, absent, notRegular, tooLarge, failed };

// Reads the whole of a regular file of at most `most` bytes into `text`, opened as
// openRegularFileDescriptor opens it: absent (nothing at the path), notRegular (a FIFO, a device,
// a folder), tooLarge (more than `most` bytes), failed (any other error) or read.
SmallFileRead readSmallRegularFile(const char* path, size_t most, std::string& text);

}  // namespace platform
