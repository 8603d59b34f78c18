// What the systems' output targets share: the choice of a temporary name beside a file, which
// a worker of render -j notes for the player that started it.
#include "player/output_target.h"

#include "player/worker_note.h"

namespace player {

namespace {
constexpr int kMostTemporaryNames = 1000;
}  // namespace

FILE* createTemporaryBeside(const std::string& path, std::string& temporaryPath,
                            std::string& error) {
  for (int attempt = 0; attempt < kMostTemporaryNames; ++attempt) {
    temporaryPath = path + (attempt == 0 ? "" : "." + std::to_string(attempt)) + ".partial";
    bool taken = false;
    FILE* file = createNewFile(temporaryPath, taken, error);
    if (file != nullptr) notePartialFile(temporaryPath);
    if (file != nullptr || !taken) return file;
  }
  error = "every temporary name beside it is taken";
  return nullptr;
}

}  // namespace player
