// File helpers of the song tests.
#include "song_folder.h"

#include <dirent.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <vector>

// Gives tests a uniquely named folder under TMPDIR, or under /tmp when that is unset or empty,
// which put fills and the destructor deletes, and separately counts the process's descriptor
// entries.
SongFolder::SongFolder() {
  const char* folder = std::getenv("TMPDIR");
  std::string pattern = std::string(folder && *folder ? folder : "/tmp") + "/ombrix-song-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (mkdtemp(name.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
  path_ = name.data();
}

SongFolder::~SongFolder() {
  // The error_code overload reports file system errors without throwing, which a destructor must
  // not do.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string SongFolder::put(const std::string& relativeName, const Bytes& contents) {
  const std::filesystem::path full = std::filesystem::path(path_) / relativeName;
  std::filesystem::create_directories(full.parent_path());
  std::ofstream out(full, std::ios::binary);
  out.write(reinterpret_cast<const char*>(contents.data()), std::streamsize(contents.size()));
  if (!out) throw std::runtime_error("cannot write " + full.string());
  return full.string();
}

// Also counts ., .. and opendir's own descriptor, so only the difference between two calls means
// anything; 0 means the listing did not open.
int openFileCount() {
  int count = 0;
  if (DIR* folder = opendir("/proc/self/fd")) {
    while (readdir(folder) != nullptr) ++count;
    closedir(folder);
  }
  return count;
}
