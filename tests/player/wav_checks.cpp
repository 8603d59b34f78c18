// WAV and song-file helpers of the player tests.
#include "wav_checks.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {
// Reads whole WAV files back into memory and judges them by their bytes, taking the audio to start
// right after a fixed 44-byte header. The little-endian readers here need their whole field inside
// the buffer, which is why wavFrames turns away a shorter file before it calls them.
uint32_t le32(const std::vector<unsigned char>& bytes, size_t at) {
  return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
         uint32_t(bytes[at + 3]) << 24;
}
uint16_t le16(const std::vector<unsigned char>& bytes, size_t at) {
  return uint16_t(bytes[at] | bytes[at + 1] << 8);
}
}  // namespace

int64_t wavFrames(const std::string& path) {
  std::vector<unsigned char> wav = readFile(path);
  EXPECT_GE(wav.size(), 44u) << path;
  // EXPECT_GE only records the failure and carries on, so this return keeps the header reads below
  // in range.
  if (wav.size() < 44) return -1;
  EXPECT_EQ(0, std::memcmp(wav.data(), "RIFF", 4));
  EXPECT_EQ(wav.size() - 8, le32(wav, 4));
  EXPECT_EQ(0, std::memcmp(wav.data() + 8, "WAVEfmt ", 8));
  EXPECT_EQ(1, le16(wav, 20));
  EXPECT_EQ(2, le16(wav, 22));
  EXPECT_EQ(44100u, le32(wav, 24));
  EXPECT_EQ(176400u, le32(wav, 28));
  EXPECT_EQ(16, le16(wav, 34));
  EXPECT_EQ(0, std::memcmp(wav.data() + 36, "data", 4));
  EXPECT_EQ(wav.size() - 44, le32(wav, 40));
  // A stereo 16-bit frame takes four bytes: 176444 bytes give 44100 frames. A wrong header field
  // fails the test but still yields this count.
  return int64_t(wav.size() - 44) / 4;
}

bool hasSound(const std::string& path) {
  std::vector<unsigned char> wav = readFile(path);
  for (size_t i = 44; i < wav.size(); ++i) {
    if (wav[i] != 0) return true;
  }
  return false;
}

std::vector<int16_t> wavSamples(const std::string& path) {
  std::vector<unsigned char> wav = readFile(path);
  std::vector<int16_t> samples;
  // A lone last byte is dropped; the bytes FF FF become -1.
  for (size_t i = 44; i + 1 < wav.size(); i += 2) samples.push_back(int16_t(wav[i] | wav[i + 1] << 8));
  return samples;
}

std::string writeSong(const ScratchFolder& folder, const std::string& name, const Bytes& image,
                      S98Form form) {
  std::string path = folder.file(name);
  writeFile(path, inForm(image, form));
  return path;
}
