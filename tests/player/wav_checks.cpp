// WAV and song-file helpers of the player tests.
#include "wav_checks.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {
// Walks the chunks of a RIFF/WAVE file held in memory and hands the tests its frame count, samples
// and INFO texts; it also writes song files. The readers of a path each load the file and go
// through wavChunks, whose offsets they take as absent when 0. The little-endian helpers do no
// bounds check, so callers must make sure the bytes exist.
uint32_t le32(const std::vector<unsigned char>& bytes, size_t at) {
  return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
         uint32_t(bytes[at + 3]) << 24;
}
uint16_t le16(const std::vector<unsigned char>& bytes, size_t at) {
  return uint16_t(bytes[at] | bytes[at + 1] << 8);
}
}  // namespace

WavChunks wavChunks(const std::vector<unsigned char>& wav) {
  WavChunks chunks;
  if (wav.size() < 12 || std::memcmp(wav.data(), "RIFF", 4) != 0 ||
      std::memcmp(wav.data() + 8, "WAVE", 4) != 0)
    return chunks;
  for (size_t at = 12; at + 8 <= wav.size();) {
    const uint32_t size = le32(wav, at + 4);
    const size_t body = at + 8;
    if (std::memcmp(&wav[at], "fmt ", 4) == 0) chunks.format = body;
    // The four-byte list type must fit in the file before it is compared.
    if (std::memcmp(&wav[at], "LIST", 4) == 0 && body + 4 <= wav.size() &&
        std::memcmp(&wav[body], "INFO", 4) == 0) {
      chunks.info = body;
      chunks.infoBytes = size;
    }
    // The walk ends at the samples, so a LIST chunk after them is not found.
    if (std::memcmp(&wav[at], "data", 4) == 0) {
      chunks.data = body;
      chunks.dataBytes = size;
      break;
    }
    // Chunks start at even offsets: a body at 20 with size 5 is followed by a pad byte, and the
    // next header is at 26.
    at = body + size + (size & 1);
  }
  return chunks;
}

int64_t wavFrames(const std::string& path) {
  std::vector<unsigned char> wav = readFile(path);
  const WavChunks chunks = wavChunks(wav);
  EXPECT_NE(0u, chunks.format) << path;
  EXPECT_NE(0u, chunks.data) << path;
  if (chunks.format == 0 || chunks.data == 0) return -1;
  EXPECT_EQ(wav.size() - 8, le32(wav, 4));
  EXPECT_EQ(1, le16(wav, chunks.format));
  EXPECT_EQ(2, le16(wav, chunks.format + 2));
  EXPECT_EQ(44100u, le32(wav, chunks.format + 4));
  // Bytes per second: 44100 frames of 2 channels x 2 bytes.
  EXPECT_EQ(176400u, le32(wav, chunks.format + 8));
  EXPECT_EQ(16, le16(wav, chunks.format + 14));
  // The samples must run to the end of the file, with nothing after them.
  EXPECT_EQ(wav.size() - chunks.data, chunks.dataBytes);
  return int64_t(chunks.dataBytes) / 4;
}

std::vector<int16_t> wavSamples(const std::string& path) {
  std::vector<unsigned char> wav = readFile(path);
  const WavChunks chunks = wavChunks(wav);
  std::vector<int16_t> samples;
  if (chunks.data == 0) return samples;
  // A size larger than the file holds is cut to the bytes present.
  const size_t end = std::min(wav.size(), chunks.data + chunks.dataBytes);
  for (size_t i = chunks.data; i + 1 < end; i += 2)
    samples.push_back(int16_t(wav[i] | wav[i + 1] << 8));
  return samples;
}

// A file without a data chunk also gives false, just like silence.
bool hasSound(const std::string& path) {
  for (int16_t sample : wavSamples(path))
    if (sample != 0) return true;
  return false;
}

std::map<std::string, std::string> wavInfo(const std::string& path) {
  std::vector<unsigned char> wav = readFile(path);
  const WavChunks chunks = wavChunks(wav);
  std::map<std::string, std::string> entries;
  if (chunks.info == 0) return entries;
  const size_t end = std::min(wav.size(), chunks.info + chunks.infoBytes);
  // The first entry follows the four bytes of "INFO".
  for (size_t at = chunks.info + 4; at + 8 <= end;) {
    const uint32_t size = le32(wav, at + 4);
    const size_t body = at + 8;
    if (body + size > end) break;
    std::string text(reinterpret_cast<const char*>(&wav[body]), size);
    if (!text.empty() && text.back() == '\0') text.pop_back();
    entries[std::string(reinterpret_cast<const char*>(&wav[at]), 4)] = text;
    at = body + size + (size & 1);
  }
  return entries;
}

std::string writeSong(const ScratchFolder& folder, const std::string& name, const Bytes& image,
                      S98Form form) {
  std::string path = folder.file(name);
  writeFile(path, inForm(image, form));
  return path;
}
