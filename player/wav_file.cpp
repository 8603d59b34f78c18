// Writing of the render's WAV file.
#include "player/wav_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "dsp/output_rate.h"
#include "player/system.h"

namespace player {

namespace {

constexpr uint16_t kChannels = 2;
constexpr uint16_t kBitsPerSample = 16;
constexpr size_t kHeaderBytes = 44;
constexpr int64_t kBytesPerFrame = kChannels * kBitsPerSample / 8;
// A file is written through a buffer of this size, so that a render of minutes makes tens of
// writes to the system rather than thousands (about six seconds of sound each). A stream keeps
// the library's buffer, so that a player reading it gets the sound as it is made.
constexpr size_t kFileBufferBytes = 1 << 20;

void putLe16(unsigned char* at, uint16_t value) {
  at[0] = static_cast<unsigned char>(value);
  at[1] = static_cast<unsigned char>(value >> 8);
}

void putLe32(unsigned char* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}

void makeHeader(unsigned char* header, uint32_t dataBytes) {
  std::memcpy(header, "RIFF", 4);
  putLe32(header + 4, 36 + dataBytes);
  std::memcpy(header + 8, "WAVEfmt ", 8);
  putLe32(header + 16, 16);
  putLe16(header + 20, 1);  // PCM
  putLe16(header + 22, kChannels);
  putLe32(header + 24, uint32_t(dsp::kOutputRateHz));
  putLe32(header + 28, uint32_t(dsp::kOutputRateHz) * kBytesPerFrame);
  putLe16(header + 32, kBytesPerFrame);
  putLe16(header + 34, kBitsPerSample);
  std::memcpy(header + 36, "data", 4);
  putLe32(header + 40, dataBytes);
}

}  // namespace

WavFile::~WavFile() { abandon(); }

bool WavFile::open(const std::string& path, int64_t frames, bool (*giveUp)(),
                   std::string& error) {
  abandon();
  path_ = path;
  target_ = findOutputTarget(path);
  file_ = target_.place == OutputPlace::file
              ? createTemporaryBeside(target_.path, temporaryPath_, error)
              : openOutputStream(target_, giveUp, error);
  if (file_ == nullptr) return false;
  if (target_.place == OutputPlace::file) {
    buffer_.resize(kFileBufferBytes);
    std::setvbuf(file_, buffer_.data(), _IOFBF, buffer_.size());
  }
  dataBytes_ = 0;
  framesAnnounced_ = frames;
  failure_.clear();
  unsigned char header[kHeaderBytes];
  makeHeader(header, static_cast<uint32_t>(frames * kBytesPerFrame));
  if (std::fwrite(header, 1, kHeaderBytes, file_) != kHeaderBytes) noteFailure();
  return true;
}

bool WavFile::append(const char* frames, size_t bytes) {
  if (file_ == nullptr || !failure_.empty()) return false;
  if (std::fwrite(frames, 1, bytes, file_) != bytes) {
    noteFailure();
    return false;
  }
  dataBytes_ += static_cast<int64_t>(bytes);
  return true;
}

bool WavFile::finish(std::string& error) {
  if (file_ == nullptr) {
    error = "no file is open";
    return false;
  }
  if (isStream()) {
    if (failure_.empty() && framesWritten() != framesAnnounced_) {
      failure_ = "the render ended before the frames its header announced";
    }
    if (failure_.empty() && std::fflush(file_) != 0) noteFailure();
    close();
    error = writeError();
    return failure_.empty();
  }
  unsigned char header[kHeaderBytes];
  makeHeader(header, static_cast<uint32_t>(dataBytes_));
  if (failure_.empty() && (std::fseek(file_, 0, SEEK_SET) != 0 ||
                           std::fwrite(header, 1, kHeaderBytes, file_) != kHeaderBytes ||
                           std::fflush(file_) != 0)) {
    noteFailure();
  }
  close();
  if (failure_.empty() && !replaceFile(temporaryPath_, target_.path)) {
    failure_ = std::strerror(errno);
    error = "cannot rename " + temporaryPath_ + " into place (" + failure_ + ")";
  } else {
    error = writeError();
  }
  if (!failure_.empty()) std::remove(temporaryPath_.c_str());
  return failure_.empty();
}

void WavFile::abandon() {
  if (file_ == nullptr) return;
  close();
  if (!isStream()) std::remove(temporaryPath_.c_str());
}

std::string WavFile::writeError() const {
  if (failure_.empty()) return "";
  return "cannot write " + (target_.place == OutputPlace::standardOutput ? "to standard output"
                                                                         : path_) +
         " (" + failure_ + ")";
}

void WavFile::noteFailure() {
  if (failure_.empty()) failure_ = errno != 0 ? std::strerror(errno) : "write error";
}

// Standard output is flushed and left open: the player may still write to it.
void WavFile::close() {
  if (target_.place == OutputPlace::standardOutput) {
    if (std::fflush(file_) != 0) noteFailure();
  } else if (std::fclose(file_) != 0) {
    noteFailure();
  }
  file_ = nullptr;
}

}  // namespace player
