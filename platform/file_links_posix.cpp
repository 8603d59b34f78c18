// pathAfterLinks: symbolic links read one by one with readlink, so that a link to a file that
// does not exist yet leads to the file it names.
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "platform/file_links.h"

namespace platform {

namespace {
constexpr int kMostLinks = 40;

std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}
}  // namespace

std::string pathAfterLinks(const std::string& path) {
  std::string at = path;
  for (int step = 0; step < kMostLinks; ++step) {
    struct stat info;
    if (lstat(at.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return at;
    std::vector<char> target(PATH_MAX + 1);
    const ssize_t length = readlink(at.c_str(), target.data(), PATH_MAX);
    if (length <= 0) return at;
    const std::string next(target.data(), static_cast<size_t>(length));
    at = next[0] == '/' ? next : folderOf(at) + next;
  }
  return at;
}

}  // namespace platform
