// A 44.1 kHz 16-bit stereo WAV file written under a temporary name, its header fixed up and
// the file renamed into place only when it is complete, so that a failed render leaves no
// partial WAV behind.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

class WavFile {
 public:
  WavFile() = default;
  WavFile(const WavFile&) = delete;
  WavFile& operator=(const WavFile&) = delete;
  ~WavFile();  // abandons a file that was not finished

  // Most frames one WAV file can describe: its sizes are 32-bit byte counts.
  static constexpr int64_t kMostFrames = (0xFFFFFFFFll - 36) / 4;

  bool open(const std::string& path, std::string& error);
  // Appends whole frames of interleaved little-endian 16-bit samples.
  bool append(const char* frames, size_t bytes);
  // Writes the final sizes, closes and renames the file into place.
  bool finish(std::string& error);
  // Closes and removes the temporary file.
  void abandon();

  int64_t framesWritten() const { return dataBytes_ / 4; }

 private:
  std::string path_;
  std::string temporaryPath_;
  FILE* file_ = nullptr;
  int64_t dataBytes_ = 0;
  bool failed_ = false;
};
