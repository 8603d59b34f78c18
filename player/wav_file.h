// A 44.1 kHz 16-bit stereo WAV written where -o sends it. A file is written under a temporary
// name beside it, its header fixed up and renamed into place only when it is complete, so that
// a failed render leaves no partial WAV behind and the file it replaces stays as it was. A
// device, a FIFO or standard output is written straight through, its header's sizes set from
// the frames the render will write, since a stream cannot be rewound to fix them.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "player/output_target.h"

namespace player {

class WavFile {
 public:
  WavFile() = default;
  WavFile(const WavFile&) = delete;
  WavFile& operator=(const WavFile&) = delete;
  ~WavFile();  // abandons a file that was not finished

  // Most frames one WAV file can describe: its sizes are 32-bit byte counts.
  static constexpr int64_t kMostFrames = (0xFFFFFFFFll - 36) / 4;

  // Opens the WAV for `frames` frames ("-" is standard output). A FIFO without a reader is
  // waited for until giveUp() says to stop.
  bool open(const std::string& path, int64_t frames, bool (*giveUp)(), std::string& error);
  // Appends whole frames of interleaved little-endian 16-bit samples.
  bool append(const char* frames, size_t bytes);
  // Completes the WAV: a file gets its final sizes and is renamed into place; a stream must have
  // had every frame its header announced.
  bool finish(std::string& error);
  // Closes, and removes a temporary file.
  void abandon();

  int64_t framesWritten() const { return dataBytes_ / 4; }
  bool isStream() const { return target_.place != OutputPlace::file; }
  // "cannot write PATH (REASON)" for the first write that failed.
  std::string writeError() const;

 private:
  void noteFailure();
  void close();

  std::string path_;
  OutputTarget target_;
  std::string temporaryPath_;
  FILE* file_ = nullptr;
  std::vector<char> buffer_;  // a file's write buffer, kept until it is closed
  int64_t dataBytes_ = 0;
  int64_t framesAnnounced_ = 0;
  std::string failure_;  // the system's reason for the first failed write, empty while none
};

}  // namespace player
