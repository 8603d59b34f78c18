// The bytes of a render's file, written where -o sends them under the rules every output format
// keeps. A file is written under a temporary name beside it (never a name that exists) and moved
// into place only when it is complete, so that a failed or interrupted render leaves no partial
// file and the file it replaces stays as it was. A device, a FIFO or standard output is written
// straight through and left as it is; it cannot be rewound, so what a format fixes up afterwards
// in a file it must know ahead on a stream. The first write that fails is kept and named.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "player/output_target.h"

namespace player {

class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();  // abandons a file that was not published

  // Opens the output for `path` ("-" is standard output). A FIFO without a reader is waited for
  // until giveUp() says to stop. False, with the reason in error, when it cannot be opened.
  bool open(const std::string& path, bool (*giveUp)(), std::string& error);
  bool write(const void* bytes, size_t count);
  // Moves the write position of a file; false on a stream.
  bool seek(int64_t offset);
  int64_t position() const { return position_; }
  // Flushes and closes; a stream is then complete. False when any write failed.
  bool close();
  // Moves the closed file into place: over the file at its path when replaceExisting is set,
  // otherwise only where none is (existed then says why it failed). False, with the temporary
  // file removed, when it cannot be moved or a write had failed.
  bool publish(bool replaceExisting, bool& existed, std::string& error);
  // Closes, and removes a temporary file.
  void abandon();

  bool isStream() const { return target_.place != OutputPlace::file; }
  bool failed() const { return !failure_.empty(); }
  // Notes a failure of the format's own, as a failed write would be noted.
  void fail(const std::string& reason);
  // "cannot write PATH (REASON)" for the first write that failed; empty while none did.
  std::string writeError() const;
  // The file the bytes go to before they are published.
  const std::string& temporaryPath() const { return temporaryPath_; }

 private:
  void noteFailure();
  void release();

  std::string path_;
  OutputTarget target_;
  std::string temporaryPath_;
  FILE* file_ = nullptr;
  bool closed_ = false;       // closed and not yet published
  std::vector<char> buffer_;  // a file's write buffer, kept until it is closed
  int64_t position_ = 0;
  std::string failure_;  // the reason for the first failed write, empty while none
};

}  // namespace player
