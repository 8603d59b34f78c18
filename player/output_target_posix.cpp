// Output targets on Linux and other POSIX systems. Symbolic links are followed by reading them,
// so that a link to a file that does not exist yet leads to the file it names; a path whose
// target is no regular file (a device, a FIFO, a socket) is opened by its own name, which also
// takes the system's links of /dev/stdout and /proc/self/fd/ to where they really lead.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/file_links.h"
#include "player/output_target.h"
#include "player/system.h"

namespace player {

namespace {

constexpr int kFifoPollMs = 10;

}  // namespace

OutputTarget findOutputTarget(const std::string& path) {
  OutputTarget target;
  if (path == "-") {
    target.place = OutputPlace::standardOutput;
    return target;
  }
  struct stat info;
  if (stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
    target.place = OutputPlace::stream;
    target.path = path;
    return target;
  }
  target.place = OutputPlace::file;
  target.path = platform::pathAfterLinks(path);
  return target;
}

FILE* openOutputStream(const OutputTarget& target, bool (*giveUp)(), std::string& error) {
  if (target.place == OutputPlace::standardOutput) return stdout;
  // Opened without blocking, so that waiting for a FIFO's reader can be given up; a FIFO with
  // no reader refuses such an open with ENXIO.
  int descriptor;
  while ((descriptor = open(target.path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0) {
    if (errno != ENXIO && errno != EINTR) {
      error = std::strerror(errno);
      return nullptr;
    }
    if (giveUp()) {
      error = "stopped while waiting for a reader";
      return nullptr;
    }
    sleepMilliseconds(kFifoPollMs);
  }
  int flags = fcntl(descriptor, F_GETFL);
  FILE* file = nullptr;
  if (flags >= 0 && fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) == 0) {
    file = fdopen(descriptor, "wb");
  }
  if (file == nullptr) {
    error = std::strerror(errno);
    close(descriptor);
  }
  return file;
}

FILE* createNewFile(const std::string& path, bool& taken, std::string& error) {
  taken = false;
  int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (descriptor < 0) {
    taken = errno == EEXIST;
    error = std::strerror(errno);
    return nullptr;
  }
  FILE* file = fdopen(descriptor, "wb");
  if (file != nullptr) return file;
  error = std::strerror(errno);
  close(descriptor);
  unlink(path.c_str());
  return nullptr;
}

bool isSameFile(const std::string& a, const std::string& b) {
  struct stat first, second;
  return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

}  // namespace player
