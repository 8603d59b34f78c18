// Writing a render's bytes to a temporary file or straight through to a stream.
#include "player/output_file.h"

#include <cerrno>
#include <cstring>

#include "player/system.h"

namespace player {

namespace {

// A file is written through a buffer of this size, so that a render of minutes makes tens of
// writes to the system rather than thousands (about six seconds of sound each). A stream keeps
// the library's buffer, so that a player reading it gets the sound as it is made.
constexpr size_t kFileBufferBytes = 1 << 20;

}  // namespace

OutputFile::~OutputFile() { abandon(); }

bool OutputFile::open(const std::string& path, bool (*giveUp)(), std::string& error) {
  abandon();
  path_ = path;
  target_ = findOutputTarget(path);
  position_ = 0;
  failure_.clear();
  file_ = target_.place == OutputPlace::file
              ? createTemporaryBeside(target_.path, temporaryPath_, error)
              : openOutputStream(target_, giveUp, error);
  if (file_ == nullptr) return false;
  if (target_.place == OutputPlace::file) {
    buffer_.resize(kFileBufferBytes);
    std::setvbuf(file_, buffer_.data(), _IOFBF, buffer_.size());
  }
  return true;
}

bool OutputFile::write(const void* bytes, size_t count) {
  if (file_ == nullptr || !failure_.empty()) return false;
  if (std::fwrite(bytes, 1, count, file_) != count) {
    noteFailure();
    return false;
  }
  position_ += int64_t(count);
  return true;
}

bool OutputFile::seek(int64_t offset) {
  if (file_ == nullptr || isStream() || !failure_.empty()) return false;
  if (std::fseek(file_, long(offset), SEEK_SET) != 0) {
    noteFailure();
    return false;
  }
  position_ = offset;
  return true;
}

bool OutputFile::close() {
  if (file_ != nullptr) {
    if (std::fflush(file_) != 0) noteFailure();
    release();
    closed_ = !isStream();
  }
  return failure_.empty();
}

bool OutputFile::publish(bool replaceExisting, bool& existed, std::string& error) {
  existed = false;
  if (!closed_) {
    error = "no file is open";
    return false;
  }
  closed_ = false;
  bool moved = failure_.empty();
  if (moved) {
    moved = replaceExisting ? replaceFile(temporaryPath_, target_.path)
                            : moveFileWithoutReplacing(temporaryPath_, target_.path, existed);
    if (!moved) {
      error = existed ? target_.path + " exists"
                      : "cannot rename " + temporaryPath_ + " into place (" + std::strerror(errno) +
                            ")";
    }
  } else {
    error = writeError();
  }
  if (!moved) std::remove(temporaryPath_.c_str());
  return moved;
}

void OutputFile::abandon() {
  const bool temporary = (file_ != nullptr || closed_) && !isStream();
  if (file_ != nullptr) release();
  closed_ = false;
  if (temporary) std::remove(temporaryPath_.c_str());
}

void OutputFile::fail(const std::string& reason) {
  if (failure_.empty()) failure_ = reason;
}

std::string OutputFile::writeError() const {
  if (failure_.empty()) return "";
  return "cannot write " +
         (target_.place == OutputPlace::standardOutput ? "to standard output" : path_) + " (" +
         failure_ + ")";
}

void OutputFile::noteFailure() { fail(errno != 0 ? std::strerror(errno) : "write error"); }

// Standard output is flushed and left open: the player may still write to it.
void OutputFile::release() {
  if (target_.place == OutputPlace::standardOutput) {
    if (std::fflush(file_) != 0) noteFailure();
  } else if (std::fclose(file_) != 0) {
    noteFailure();
  }
  file_ = nullptr;
}

}  // namespace player
