// Output targets on Windows: a path that opens as a character device or a pipe (NUL, CON, a
// named pipe) is written straight through; anything else is a file. Standard output is put into
// binary mode, so that no byte of the WAV is turned into a line end.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstring>

#include "player/output_target.h"

namespace player {

namespace {

HANDLE openToLookAt(const std::string& path) {
  return CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

}  // namespace

OutputTarget findOutputTarget(const std::string& path) {
  OutputTarget target;
  target.path = path;
  if (path == "-") {
    target.place = OutputPlace::standardOutput;
    return target;
  }
  target.place = OutputPlace::file;
  HANDLE handle = openToLookAt(path);
  if (handle != INVALID_HANDLE_VALUE) {
    DWORD type = GetFileType(handle);
    if (type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE) target.place = OutputPlace::stream;
    CloseHandle(handle);
  }
  return target;
}

FILE* openOutputStream(const OutputTarget& target, bool (*)(), std::string& error) {
  if (target.place == OutputPlace::standardOutput) {
    _setmode(_fileno(stdout), _O_BINARY);
    return stdout;
  }
  FILE* file = std::fopen(target.path.c_str(), "wb");
  if (file == nullptr) error = std::strerror(errno);
  return file;
}

FILE* createNewFile(const std::string& path, bool& taken, std::string& error) {
  taken = false;
  int descriptor = _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY,
                         _S_IREAD | _S_IWRITE);
  if (descriptor < 0) {
    taken = errno == EEXIST;
    error = std::strerror(errno);
    return nullptr;
  }
  FILE* file = _fdopen(descriptor, "wb");
  if (file != nullptr) return file;
  error = std::strerror(errno);
  _close(descriptor);
  _unlink(path.c_str());
  return nullptr;
}

bool isSameFile(const std::string& a, const std::string& b) {
  HANDLE first = openToLookAt(a);
  if (first == INVALID_HANDLE_VALUE) return false;
  HANDLE second = openToLookAt(b);
  BY_HANDLE_FILE_INFORMATION one, two;
  bool same = second != INVALID_HANDLE_VALUE && GetFileInformationByHandle(first, &one) &&
              GetFileInformationByHandle(second, &two) &&
              one.dwVolumeSerialNumber == two.dwVolumeSerialNumber &&
              one.nFileIndexHigh == two.nFileIndexHigh && one.nFileIndexLow == two.nFileIndexLow;
  if (second != INVALID_HANDLE_VALUE) CloseHandle(second);
  CloseHandle(first);
  return same;
}

}  // namespace player
