// Reading the rhythm kit: a RIFF WAVE reader that treats every size field as hostile, written
// once over a byte source so that memory images and files (read piece by piece, never whole)
// go through the same checks.
#include "ym2608/rhythm_samples.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

const char* const kInstrumentFileNames[kRhythmInstruments] = {
    "2608_BD.WAV", "2608_SD.WAV", "2608_TOP.WAV", "2608_HH.WAV", "2608_TOM.WAV", "2608_RIM.WAV"};
const char kRimShotFallback[] = "2608_RYM.WAV";

// Bytes that can be read at any offset below `size`; read fails for anything outside.
struct ByteSource {
  size_t size;
  bool (*readAt)(void* context, size_t offset, uint8_t* out, size_t count);
  void* context;
  bool read(size_t offset, uint8_t* out, size_t count) const {
    if (offset > size || count > size - offset) return false;
    return readAt(context, offset, out, count);
  }
};

bool readFromMemory(void* context, size_t offset, uint8_t* out, size_t count) {
  std::memcpy(out, static_cast<const uint8_t*>(context) + offset, count);
  return true;
}

bool readFromFile(void* context, size_t offset, uint8_t* out, size_t count) {
  FILE* file = static_cast<FILE*>(context);
  if (offset > 0x7FFFFFFF || std::fseek(file, static_cast<long>(offset), SEEK_SET) != 0) return false;
  return std::fread(out, 1, count, file) == count;
}

uint32_t le16(const uint8_t* p) { return p[0] | p[1] << 8; }
uint32_t le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

constexpr size_t kChunkHeader = 8;
constexpr uint16_t kPcmFormat = 1;

// Offset of the chunk after the one at `offset` with body size `size` (bodies are padded to an
// even length), or false when it would lie beyond the end.
bool nextChunk(const ByteSource& source, size_t offset, uint32_t size, size_t* next) {
  size_t body = static_cast<size_t>(size) + (size & 1);
  if (body < size) return false;  // size_t of 32 bits: the padded size wrapped
  size_t remaining = source.size - offset;
  if (remaining < kChunkHeader || remaining - kChunkHeader < body) return false;
  *next = offset + kChunkHeader + body;
  return true;
}

bool readSamples(const ByteSource& source, size_t offset, uint32_t count, RhythmSample* out) {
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

bool parseWav(const ByteSource& source, RhythmSample* out) {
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
      if (size >= kRhythmDataLimitBytes) return false;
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

// Opens folder + name; the path is built on the heap, so no folder is too long for it.
FILE* openInFolder(const char* folder, const char* name) {
  size_t folderLength = std::strlen(folder), nameLength = std::strlen(name);
  char* path = static_cast<char*>(std::malloc(folderLength + nameLength + 1));
  if (!path) return nullptr;
  std::memcpy(path, folder, folderLength);
  std::memcpy(path + folderLength, name, nameLength + 1);
  FILE* file = std::fopen(path, "rb");
  std::free(path);
  return file;
}

bool loadFile(FILE* file, RhythmSample* out) {
  if (std::fseek(file, 0, SEEK_END) != 0) return false;
  long end = std::ftell(file);
  if (end < 0) return false;
  ByteSource source{static_cast<size_t>(end), readFromFile, file};
  return parseWav(source, out);
}

}  // namespace

bool parseRhythmWav(const uint8_t* bytes, size_t size, RhythmSample* out) {
  if (!bytes) size = 0;
  ByteSource source{size, readFromMemory, const_cast<uint8_t*>(bytes)};
  return parseWav(source, out);
}

void rhythmSampleFree(RhythmSample* sample) {
  delete[] sample->data;
  std::memset(sample, 0, sizeof *sample);
}

bool rhythmKitLoad(RhythmKit* kit, const char* folder) {
  std::memset(kit, 0, sizeof *kit);
  if (!folder) folder = "";
  for (int instrument = 0; instrument < kRhythmInstruments; ++instrument) {
    FILE* file = openInFolder(folder, kInstrumentFileNames[instrument]);
    if (!file && instrument == kRhythmInstruments - 1) file = openInFolder(folder, kRimShotFallback);
    bool loaded = file && loadFile(file, &kit->samples[instrument]);
    if (file) std::fclose(file);
    if (!loaded) {
      rhythmKitFree(kit);
      return false;
    }
  }
  kit->loaded = true;
  return true;
}

void rhythmKitFree(RhythmKit* kit) {
  for (RhythmSample& sample : kit->samples) rhythmSampleFree(&sample);
  kit->loaded = false;
}
