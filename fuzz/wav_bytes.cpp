// RIFF WAVE images built field by field, and the six-file rhythm kit.
#include "wav_bytes.h"

#include <cstdio>

namespace {
// Low byte first, as RIFF requires; bits above the sixteenth are dropped.
void put16(std::vector<uint8_t>& bytes, uint32_t value) {
  bytes.push_back(uint8_t(value));
  bytes.push_back(uint8_t(value >> 8));
}

void put32(std::vector<uint8_t>& bytes, uint32_t value) {
  put16(bytes, value & 0xFFFF);
  put16(bytes, value >> 16);
}

void putTag(std::vector<uint8_t>& bytes, const char* tag) { bytes.insert(bytes.end(), tag, tag + 4); }
}  // namespace

std::vector<uint8_t> wavBytes(const WavShape& shape) {
  // Starts at the WAVE tag because the RIFF size counts everything after its own eight bytes, so
  // body.size() can be stored as it is.
  std::vector<uint8_t> body;
  putTag(body, "WAVE");
  putTag(body, "fmt ");
  put32(body, 16);
  put16(body, shape.formatTag);
  put16(body, shape.channels);
  put32(body, shape.rate);
  // Bytes per second, then bytes per frame: 88200 and 2 for the default shape.
  put32(body, shape.rate * shape.channels * 2);
  put16(body, uint32_t(shape.channels) * 2);
  put16(body, 16);
  if (shape.chunkBeforeData) {
    putTag(body, "LIST");
    // Ten bytes: two four-letter tags and two zeros. The size above must change with them, or a
    // reader would miss the data chunk.
    put32(body, 10);
    body.insert(body.end(), {'I', 'N', 'F', 'O', 'I', 'S', 'F', 'T', 0, 0});
  }
  const uint32_t dataBytes = shape.samples * shape.channels * 2 + (shape.oddDataByte ? 1 : 0);
  putTag(body, "data");
  put32(body, dataBytes);
  int32_t level = 20000;
  // The sign flips every eight values, giving a square wave of period 16, and each value shrinks
  // the level by 1021/1024. With two channels the values are interleaved, so both share one decay.
  for (uint32_t i = 0; i < shape.samples * shape.channels; ++i, level = level * 1021 / 1024) {
    put16(body, uint16_t(int16_t((i / 8) % 2 ? level : -level)));
  }
  if (shape.oddDataByte) body.push_back(0x7F);

  std::vector<uint8_t> file;
  putTag(file, "RIFF");
  put32(file, uint32_t(body.size()));
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

bool writeRhythmKit(const std::string& folder) {
  static const char* const names[] = {"BD", "SD", "TOP", "HH", "TOM", "RIM"};
  static const uint32_t rates[] = {44100, 44100, 22050, 44100, 11025, 55466};
  // Each file gets its own length, 1500 to 3000 samples, and several rates occur, so the kit is
  // not uniform. A failure returns at once and leaves the files already written.
  for (int i = 0; i < 6; ++i) {
    WavShape shape;
    shape.rate = rates[i];
    shape.samples = 1500 + 300 * uint32_t(i);
    const std::vector<uint8_t> bytes = wavBytes(shape);
    const std::string path = folder + "2608_" + names[i] + ".WAV";
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool complete = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (std::fclose(file) != 0 || !complete) return false;
  }
  return true;
}
