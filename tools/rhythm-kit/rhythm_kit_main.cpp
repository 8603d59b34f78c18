// rhythm-kit: writes the six rhythm sample files of our kit into a folder.
// Usage: rhythm-kit FOLDER
#include <cstdio>
#include <string>

#include "drum_synth.h"
#include "wav_file.h"

using namespace rhythm_kit;

namespace {
// The data goes to path + ".part" and takes its final name only once both write and close have
// succeeded, so a failure never leaves a truncated file under the final name.
bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  const std::string temporary = path + ".part";
  FILE* file = std::fopen(temporary.c_str(), "wb");
  if (!file) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose stands first so that it runs even after a short write; buffered data can still fail
  // here.
  ok = std::fclose(file) == 0 && ok;
  if (ok) ok = std::rename(temporary.c_str(), path.c_str()) == 0;
  if (!ok) std::remove(temporary.c_str());
  return ok;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: rhythm-kit FOLDER\n");
    return 2;
  }
  std::string folder = argv[1];
  // An empty argument stays empty, which means the current directory; adding a slash would turn it
  // into the root.
  if (!folder.empty() && folder.back() != '/') folder += '/';
  for (int i = 0; i < kKitDrums; ++i) {
    // Relies on the enumerators running from 0 to kKitDrums - 1 without gaps.
    Drum drum = static_cast<Drum>(i);
    std::string path = folder + drumFileName(drum);
    if (!writeFile(path, monoWavImage(synthesiseDrum(drum), kKitRate))) {
      std::fprintf(stderr, "rhythm-kit: %s: cannot write\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
