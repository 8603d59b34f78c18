// openRegularFileDescriptor, openRegularFile and readSmallRegularFile. Natively the file is
// opened non-blocking (so a FIFO's open returns at once instead of waiting for a writer), checked
// to be a regular file, and then set back to blocking reads; on Windows the opened file is
// checked the same way.
#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace platform {

namespace {
#ifdef _WIN32
int openForReading(const char* path) { return _open(path, _O_RDONLY | _O_BINARY); }

std::FILE* streamOf(int descriptor) { return _fdopen(descriptor, "rb"); }

bool isRegular(int descriptor) {
  struct _stat64 info;
  return _fstat64(descriptor, &info) == 0 && (info.st_mode & _S_IFMT) == _S_IFREG;
}

bool makeBlocking(int) { return true; }
#else
int openForReading(const char* path) {
  return open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

std::FILE* streamOf(int descriptor) { return fdopen(descriptor, "rb"); }

bool isRegular(int descriptor) {
  struct stat info;
  return fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode);
}

bool makeBlocking(int descriptor) {
  const int flags = fcntl(descriptor, F_GETFL);
  return flags != -1 && fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != -1;
}
#endif
}  // namespace

SmallFileRead readSmallRegularFile(const char* path, size_t most, std::string& text) {
  text.clear();
  if (path == nullptr) return SmallFileRead::failed;
  const int descriptor = openForReading(path);
  if (descriptor < 0) return errno == ENOENT ? SmallFileRead::absent : SmallFileRead::failed;
  if (!isRegular(descriptor)) {
    closeRegularFileDescriptor(descriptor);
    return SmallFileRead::notRegular;
  }
  std::FILE* file = makeBlocking(descriptor) ? streamOf(descriptor) : nullptr;
  if (file == nullptr) {
    closeRegularFileDescriptor(descriptor);
    return SmallFileRead::failed;
  }
  // One byte past the bound is read, so that a file longer than `most` is known to be.
  char chunk[4096];
  size_t got;
  while (text.size() <= most && (got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
    text.append(chunk, got);
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) return SmallFileRead::failed;
  return text.size() > most ? SmallFileRead::tooLarge : SmallFileRead::read;
}

int openRegularFileDescriptor(const char* path) {
  if (path == nullptr) return -1;
  const int descriptor = openForReading(path);
  if (descriptor < 0) return -1;
  if (!isRegular(descriptor) || !makeBlocking(descriptor)) {
    closeRegularFileDescriptor(descriptor);
    return -1;
  }
  return descriptor;
}

void closeRegularFileDescriptor(int descriptor) {
#ifdef _WIN32
  _close(descriptor);
#else
  close(descriptor);
#endif
}

std::FILE* openRegularFile(const char* path) {
  const int descriptor = openRegularFileDescriptor(path);
  if (descriptor < 0) return nullptr;
  std::FILE* file = streamOf(descriptor);
  if (file == nullptr) closeRegularFileDescriptor(descriptor);
  return file;
}

}  // namespace platform
