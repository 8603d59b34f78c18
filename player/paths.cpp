// Splitting paths into folder and name, with the separators of the system the player runs on.
#include "player/system.h"

namespace player {

std::string folderOf(const std::string& path) {
  for (size_t i = path.size(); i > 0; --i) {
    if (isPathSeparator(path[i - 1])) return path.substr(0, i);
  }
  return std::string();
}

std::string baseNameOf(const std::string& path) { return path.substr(folderOf(path).size()); }

}  // namespace player
