// The fuzzing process's scratch folder and file writes into it.
#include "scratch_file.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {
std::string folder;

// Only plain files directly inside the folder go: unlink fails on a subdirectory, and rmdir then
// leaves the folder in place.
void removeScratchFolder() {
  if (DIR* files = opendir(folder.c_str())) {
    while (dirent* entry = readdir(files)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") unlink((folder + name).c_str());
    }
    closedir(files);
  }
  rmdir(folder.c_str());
}
}  // namespace

const std::string& scratchFolder() {
  if (folder.empty()) {
    // A writable array, because mkdtemp replaces the six X characters in place.
    char pattern[] = "/tmp/ombrix-fuzz-XXXXXX";
    if (!mkdtemp(pattern)) {
      std::perror("mkdtemp");
      std::abort();
    }
    folder = std::string(pattern) + "/";
    std::atexit(removeScratchFolder);
  }
  return folder;
}

bool writeScratchFile(const std::string& path, const uint8_t* data, size_t size) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  // The result is kept until after fclose, so the file is closed even after a short write and
  // errors that surface at close also count.
  const bool complete = size == 0 || std::fwrite(data, 1, size, file) == size;
  return std::fclose(file) == 0 && complete;
}
