// Writing of the render's WAV file.
#include "player/wav_file.h"

#include <cerrno>
#include <cstring>

#include "player/system.h"
#include "ym2608/rates.h"

namespace {

constexpr uint16_t kChannels = 2;
constexpr uint16_t kBitsPerSample = 16;
constexpr size_t kHeaderBytes = 44;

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
  putLe32(header + 24, uint32_t(kOutputRateHz));
  putLe32(header + 28, uint32_t(kOutputRateHz) * kChannels * kBitsPerSample / 8);
  putLe16(header + 32, kChannels * kBitsPerSample / 8);
  putLe16(header + 34, kBitsPerSample);
  std::memcpy(header + 36, "data", 4);
  putLe32(header + 40, dataBytes);
}

}  // namespace

WavFile::~WavFile() { abandon(); }

bool WavFile::open(const std::string& path, std::string& error) {
  abandon();
  path_ = path;
  temporaryPath_ = path + ".partial";
  file_ = std::fopen(temporaryPath_.c_str(), "wb");
  if (file_ == nullptr) {
    error = std::strerror(errno);
    return false;
  }
  dataBytes_ = 0;
  failed_ = false;
  unsigned char header[kHeaderBytes];
  makeHeader(header, 0);
  if (std::fwrite(header, 1, kHeaderBytes, file_) != kHeaderBytes) failed_ = true;
  return true;
}

bool WavFile::append(const char* frames, size_t bytes) {
  if (file_ == nullptr || failed_) return false;
  if (std::fwrite(frames, 1, bytes, file_) != bytes) {
    failed_ = true;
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
  unsigned char header[kHeaderBytes];
  makeHeader(header, static_cast<uint32_t>(dataBytes_));
  bool written = !failed_ && std::fseek(file_, 0, SEEK_SET) == 0 &&
                 std::fwrite(header, 1, kHeaderBytes, file_) == kHeaderBytes;
  bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  if (!written || !closed) {
    error = "cannot write " + temporaryPath_;
    std::remove(temporaryPath_.c_str());
    return false;
  }
  if (!replaceFile(temporaryPath_, path_)) {
    error = "cannot rename " + temporaryPath_ + " into place";
    std::remove(temporaryPath_.c_str());
    return false;
  }
  return true;
}

void WavFile::abandon() {
  if (file_ == nullptr) return;
  std::fclose(file_);
  file_ = nullptr;
  std::remove(temporaryPath_.c_str());
}
