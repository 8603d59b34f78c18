// Locating the shared reference folder beside a checkout.
#include "support/shared_data.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

// Joins paths to a root taken from the OMBRIX_SHARED_DIR environment variable when that is set and
// not empty, else from the compile-time macro; sharedDataPresent() looks for its "reference"
// subfolder.
std::string sharedPath(const std::string& relative) {
  const char* overridden = std::getenv("OMBRIX_SHARED_DIR");
  std::string root = overridden && *overridden ? overridden : OMBRIX_SHARED_DIR;
  return root + "/" + relative;
}

bool sharedDataPresent() {
  struct stat info;
  return stat(sharedPath("reference").c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool runningUnderCi() {
  const char* ci = std::getenv("CI");
  return ci && std::strcmp(ci, "true") == 0;
}
