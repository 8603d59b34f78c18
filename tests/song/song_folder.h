// File helpers of the song tests: a temporary folder for song files whose names matter
// (separators, double-byte characters, long paths), and the count of files the process has open.
#pragma once
#include <filesystem>
#include <string>

#include "support/s98_writer.h"

// Removed with everything in it when the object goes.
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

// Open file descriptors of this process, to show that a load closes what it opened.
int openFileCount();
