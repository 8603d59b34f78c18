// The names of the player's temporary files, the same on every system: each tells the process
// that made it, so that a later player can tell the files of players no longer running.
#include "player/system.h"

namespace player {

namespace {
constexpr char kPrefix[] = "ombrix-";
constexpr size_t kPrefixLength = sizeof kPrefix - 1;
constexpr size_t kUniqueLength = 6;
}  // namespace

std::string temporaryFileName(const char* purpose, long long processId, const std::string& unique) {
  return kPrefix + std::string(purpose) + "-" + std::to_string(processId) + "-" + unique;
}

long long temporaryFileOwner(const std::string& name) {
  if (name.size() < kPrefixLength + kUniqueLength + 4) return 0;
  if (name.compare(0, kPrefixLength, kPrefix) != 0) return 0;
  const size_t unique = name.size() - kUniqueLength;
  if (name[unique - 1] != '-') return 0;
  const size_t dash = name.rfind('-', unique - 2);
  if (dash == std::string::npos || dash <= kPrefixLength || dash + 2 > unique - 1) return 0;
  long long id = 0;
  for (size_t at = dash + 1; at < unique - 1; ++at) {
    if (name[at] < '0' || name[at] > '9' || id > (1LL << 40)) return 0;
    id = id * 10 + (name[at] - '0');
  }
  return id;
}

}  // namespace player
