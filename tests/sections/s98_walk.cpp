// S98 command stream walker and a WAV reader for the reference renders (test use only).
#include "s98_walk.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

bool readFile(const std::string& path, std::vector<uint8_t>* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

uint32_t le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

// Multiplying before dividing rounds each tick on its own, so no error builds up: ticks 1, 2 and 3
// start at samples 554, 1109 and 1664.
int64_t tickStart(int64_t tick) { return 1664 * tick / 3; }

}  // namespace

// Succeeds only when an end command is reached; if the data runs out first the result is false,
// with the writes read so far left in the log.
bool readS98Log(const std::string& path, S98Log* log) {
  std::vector<uint8_t> image;
  if (!readFile(path, &image) || image.size() < 28 || std::memcmp(image.data(), "S980", 4) != 0)
    return false;
  size_t at = le32(&image[20]);
  int64_t tick = 0;
  log->writes.clear();
  while (at < image.size()) {
    uint8_t command = image[at++];
    if (command == 0x00 || command == 0x01) {
      if (at + 2 > image.size()) return false;
      log->writes.push_back({tickStart(tick), uint32_t(command) << 8 | image[at], image[at + 1]});
      at += 2;
    } else if (command == 0xFF) {
      ++tick;
    } else if (command == 0xFE) {
      uint32_t count = 0;
      int shift = 0;
      uint8_t byte;
      do {
        if (at >= image.size()) return false;
        byte = image[at++];
        // Seven bits a byte, lowest first: 0x81 0x01 gives 129, so 131 ticks pass. Higher bytes
        // are read but ignored, since shifting by 32 or more is undefined.
        if (shift < 32) count |= uint32_t(byte & 0x7F) << shift;
        shift += 7;
      } while (byte & 0x80);
      tick += int64_t(count) + 2;
    } else {
      log->endSample = tickStart(tick);
      return true;
    }
  }
  return false;
}

bool readWavSamples(const std::string& path, WavSamples* wav) {
  std::vector<uint8_t> bytes;
  if (!readFile(path, &bytes) || bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0)
    return false;
  size_t at = 12;
  while (at + 8 <= bytes.size()) {
    uint32_t size = le32(&bytes[at + 4]);
    const uint8_t* body = &bytes[at + 8];
    if (std::memcmp(&bytes[at], "fmt ", 4) == 0) wav->channels = body[2] | body[3] << 8;
    if (std::memcmp(&bytes[at], "data", 4) == 0) {
      // A size beyond the end of the file is cut to what is there, and an odd last byte is
      // dropped.
      size_t available = std::min<size_t>(size, bytes.size() - at - 8) / 2;
      wav->samples.resize(available);
      std::memcpy(wav->samples.data(), body, available * 2);
      // The channel count must come from a format chunk ahead of the data.
      return wav->channels > 0;
    }
    // Chunk bodies are padded to even length: 5 bytes move on by 14.
    at += 8 + size + (size & 1);
  }
  return false;
}
