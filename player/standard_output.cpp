// The check of standard output at the end of a command.
#include "player/standard_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace player {

bool standardOutputWritten() {
  errno = 0;
  const bool flushed = std::fflush(stdout) == 0;
  const int error = errno;
  if (flushed && !std::ferror(stdout)) return true;
  if (!flushed && error != 0) {
    std::fprintf(stderr, "ombrix: cannot write to standard output: %s\n", std::strerror(error));
  } else {
    std::fprintf(stderr, "ombrix: cannot write to standard output\n");
  }
  return false;
}

}  // namespace player
