// A temporary folder for song files whose names matter to a test (separators, double-byte
// characters, long paths); removed with everything in it when the object goes.
#pragma once
#include <filesystem>
#include <string>

#include "support/s98_writer.h"

class SongFolder {
 public:
  SongFolder();
  ~SongFolder();
  SongFolder(const SongFolder&) = delete;
  SongFolder& operator=(const SongFolder&) = delete;

  // Writes `contents` at `relativeName` (folders on the way are made) and gives the full path.
  std::string put(const std::string& relativeName, const Bytes& contents);
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};
