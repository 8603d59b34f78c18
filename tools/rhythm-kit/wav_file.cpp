// RIFF WAVE layout, little-endian throughout: "RIFF" size "WAVE", "fmt " chunk of 16 bytes
// (PCM tag 1, channels, rate, bytes a second, block size, bits), "data" chunk.
#include "wav_file.h"

namespace rhythm_kit {

namespace {
void put16(std::vector<uint8_t>* out, uint32_t v) {
  out->push_back(static_cast<uint8_t>(v));
  out->push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>* out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}
void putTag(std::vector<uint8_t>* out, const char* tag) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(tag[i]));
}
}  // namespace

std::vector<uint8_t> monoWavImage(const std::vector<int16_t>& samples, uint32_t rate) {
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  std::vector<uint8_t> out;
  out.reserve(44 + dataBytes);
  putTag(&out, "RIFF");
  put32(&out, 36 + dataBytes);
  putTag(&out, "WAVE");
  putTag(&out, "fmt ");
  put32(&out, 16);
  put16(&out, 1);         // PCM
  put16(&out, 1);         // one channel
  put32(&out, rate);
  put32(&out, rate * 2);  // bytes a second
  put16(&out, 2);         // bytes a frame
  put16(&out, 16);        // bits a sample
  putTag(&out, "data");
  put32(&out, dataBytes);
  for (int16_t s : samples) put16(&out, static_cast<uint16_t>(s));
  return out;
}

}  // namespace rhythm_kit
