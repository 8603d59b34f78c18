// RIFF WAVE images for tests (see the header).
#include "wav_builder.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

// Builds RIFF WAVE images in memory and saves them as scratch sample files. buildWav turns the
// layout into little-endian fields, wraps them in chunks and prepends the RIFF header last, once
// the body's size is known; setChunkSize can then patch the finished image. KitFolder writes such
// images under a temporary folder and records each name, and its destructor deletes the recorded
// files before the folder, because rmdir removes only an empty one.
void put32(std::vector<uint8_t>* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out->push_back(uint8_t(v >> (8 * i)));
}
void put16(std::vector<uint8_t>* out, uint16_t v) {
  out->push_back(uint8_t(v));
  out->push_back(uint8_t(v >> 8));
}
void putChunk(std::vector<uint8_t>* out, const char* id, const std::vector<uint8_t>& body) {
  out->insert(out->end(), id, id + 4);
  put32(out, uint32_t(body.size()));
  out->insert(out->end(), body.begin(), body.end());
  // The pad byte keeps the next chunk on an even offset but is not counted in the size: a 3-byte
  // body stores 3 and occupies 4.
  if (body.size() & 1) out->push_back(0);
}

}  // namespace

std::vector<uint8_t> buildWav(const WavLayout& layout) {
  std::vector<uint8_t> format;
  put16(&format, layout.formatTag);
  put16(&format, layout.channels);
  put32(&format, layout.rate);
  put32(&format, layout.rate * layout.channels * layout.bitsPerSample / 8);
  put16(&format, uint16_t(layout.channels * layout.bitsPerSample / 8));
  put16(&format, layout.bitsPerSample);
  std::vector<uint8_t> body = {'W', 'A', 'V', 'E'};
  // This chunk takes 12 bytes, so "fmt " moves from offset 12 to 24.
  if (!layout.formatFirst) putChunk(&body, "LIST", {'I', 'N', 'F', 'O'});
  putChunk(&body, "fmt ", format);
  for (const auto& chunk : layout.chunksBeforeData) putChunk(&body, chunk.first.c_str(), chunk.second);
  if (layout.withData) {
    std::vector<uint8_t> data;
    for (int16_t s : layout.samples) put16(&data, uint16_t(s));
    // The extra bytes count towards the stored size: 10 samples and 1 extra byte give 21, and
    // putChunk then adds its pad.
    data.resize(data.size() + layout.extraDataBytes, 0x7F);
    putChunk(&body, "data", data);
  }
  std::vector<uint8_t> file = {'R', 'I', 'F', 'F'};
  put32(&file, uint32_t(body.size()));
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

void setChunkSize(std::vector<uint8_t>* wav, const char* id, uint32_t size) {
  for (size_t at = 12; at + 8 <= wav->size(); ++at) {
    if (std::memcmp(&(*wav)[at], id, 4) == 0) {
      for (int i = 0; i < 4; ++i) (*wav)[at + 4 + i] = uint8_t(size >> (8 * i));
      return;
    }
  }
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // Closing comes first so that the file is closed even after a short write, and a failed final
  // flush also returns false.
  return std::fclose(file) == 0 && ok;
}

const std::vector<std::string> kKitNames = {"2608_BD.WAV", "2608_SD.WAV", "2608_TOP.WAV",
                                            "2608_HH.WAV", "2608_TOM.WAV", "2608_RIM.WAV"};

KitFolder::KitFolder() {
  char pattern[] = "/tmp/ombrix-kit-XXXXXX";
  // On failure path stays empty, which makes add refuse and the destructor skip rmdir.
  if (mkdtemp(pattern)) path = std::string(pattern) + "/";
}

KitFolder::~KitFolder() {
  for (const std::string& file : files) std::remove((path + file).c_str());
  if (!path.empty()) rmdir(path.c_str());
}

bool KitFolder::add(const std::string& name, const WavLayout& layout) {
  if (path.empty() || !writeFile(path + name, buildWav(layout))) return false;
  files.push_back(name);
  return true;
}

bool KitFolder::addKit(const std::vector<std::string>& names) {
  for (size_t i = 0; i < names.size(); ++i) {
    WavLayout layout;
    layout.samples.assign(10 + i, int16_t(100 * (i + 1)));
    if (!add(names[i], layout)) return false;
  }
  return true;
}
