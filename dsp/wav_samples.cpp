// The WAVE reader: it treats every size field as hostile, and reads through a byte source, so
// that memory images and files that the caller reads piece by piece (never whole) go through the
// same checks.
#include "dsp/wav_samples.h"

#include <cstring>
#include <new>

namespace dsp {

namespace {

bool readFromMemory(void* context, size_t offset, uint8_t* out, size_t count) {
  std::memcpy(out, static_cast<const uint8_t*>(context) + offset, count);
  return true;
}

uint32_t le16(const uint8_t* p) { return p[0] | p[1] << 8; }
uint32_t le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

constexpr size_t kChunkHeader = 8;
constexpr uint16_t kPcmFormat = 1;

// Offset of the chunk after the one at `offset` with body size `size` (bodies are padded to an
// even length), or false when it would lie beyond the end.
bool nextChunk(const WavBytes& source, size_t offset, uint32_t size, size_t* next) {
  size_t body = static_cast<size_t>(size) + (size & 1);
  if (body < size) return false;  // size_t of 32 bits: the padded size wrapped
  size_t remaining = source.size - offset;
  if (remaining < kChunkHeader || remaining - kChunkHeader < body) return false;
  *next = offset + kChunkHeader + body;
  return true;
}

bool readSamples(const WavBytes& source, size_t offset, uint32_t count, MonoSamples* out) {
  int16_t* data = new (std::nothrow) int16_t[count ? count : 1];
  if (!data) return false;
  uint8_t buffer[4096];
  for (uint32_t done = 0; done < count;) {
    uint32_t batch = count - done < sizeof buffer / 2 ? count - done : sizeof buffer / 2;
    if (!source.read(offset + 2 * static_cast<size_t>(done), buffer, 2 * batch)) {
      delete[] data;
      return false;
    }
    for (uint32_t i = 0; i < batch; ++i) data[done + i] = static_cast<int16_t>(le16(&buffer[2 * i]));
    done += batch;
  }
  out->data = data;
  out->length = count;
  return true;
}

}  // namespace

bool WavBytes::read(size_t offset, uint8_t* out, size_t count) const {
  if (offset > size || count > size - offset) return false;
  return readAt(context, offset, out, count);
}

bool parseMonoWav(const WavBytes& source, uint32_t dataLimitBytes, MonoSamples* out) {
  uint8_t header[12];
  if (!source.read(0, header, sizeof header) || std::memcmp(header, "RIFF", 4) != 0 ||
      std::memcmp(header + 8, "WAVE", 4) != 0)
    return false;
  // The format chunk must come first: format tag, channel count and sample rate.
  uint8_t chunk[kChunkHeader + 8];
  if (!source.read(12, chunk, sizeof chunk) || std::memcmp(chunk, "fmt ", 4) != 0) return false;
  uint32_t formatSize = le32(chunk + 4);
  if (formatSize < 8 || le16(chunk + 8) != kPcmFormat || le16(chunk + 10) != 1) return false;
  uint32_t rate = le32(chunk + 12);
  size_t offset;
  if (!nextChunk(source, 12, formatSize, &offset)) return false;
  // Skip to the chunk named "data"; every step moves on by at least a chunk header.
  while (source.size - offset >= kChunkHeader) {
    if (!source.read(offset, chunk, kChunkHeader)) return false;
    uint32_t size = le32(chunk + 4);
    if (std::memcmp(chunk, "data", 4) == 0) {
      if (size >= dataLimitBytes) return false;
      size_t present = source.size - offset - kChunkHeader;
      uint32_t bytes = size < present ? size : static_cast<uint32_t>(present);
      if (!readSamples(source, offset + kChunkHeader, bytes / 2, out)) return false;
      out->rate = rate;
      return true;
    }
    if (!nextChunk(source, offset, size, &offset)) return false;
  }
  return false;
}

bool parseMonoWav(const uint8_t* bytes, size_t size, uint32_t dataLimitBytes, MonoSamples* out) {
  if (!bytes) size = 0;
  WavBytes source{size, readFromMemory, const_cast<uint8_t*>(bytes)};
  return parseMonoWav(source, dataLimitBytes, out);
}

void monoSamplesFree(MonoSamples* samples) {
  delete[] samples->data;
  std::memset(samples, 0, sizeof *samples);
}

}  // namespace dsp
