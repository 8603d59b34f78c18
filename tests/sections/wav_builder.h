// Builds RIFF WAVE file images for the rhythm tests, well formed or broken on purpose, and
// scratch folders of rhythm sample files.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct WavLayout {
  uint16_t formatTag = 1;
  uint16_t channels = 1;
  uint32_t rate = 44100;
  uint16_t bitsPerSample = 16;
  std::vector<int16_t> samples;
  std::vector<std::pair<std::string, std::vector<uint8_t>>> chunksBeforeData;  // after "fmt "
  bool formatFirst = true;  // false: a "LIST" chunk comes before the format chunk
  bool withData = true;
  uint32_t extraDataBytes = 0;  // an odd trailing byte, for instance
};

std::vector<uint8_t> buildWav(const WavLayout& layout);
// Overwrites the 32-bit size field of the first chunk named `id` (for hostile sizes).
void setChunkSize(std::vector<uint8_t>* wav, const char* id, uint32_t size);
bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes);

// The six sample file names in instrument order.
extern const std::vector<std::string> kKitNames;

// A scratch folder (path with its trailing separator) of sample files, removed afterwards.
struct KitFolder {
  std::string path;
  std::vector<std::string> files;
  KitFolder();
  ~KitFolder();
  KitFolder(const KitFolder&) = delete;
  KitFolder& operator=(const KitFolder&) = delete;
  bool add(const std::string& name, const WavLayout& layout);
  // File i holds 10 + i samples of the value 100 (i + 1) at 44100 Hz.
  bool addKit(const std::vector<std::string>& names);
};
