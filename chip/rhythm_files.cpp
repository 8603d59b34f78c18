// Reading the rhythm kit from its folder: each file is handed to the WAVE reader as a byte
// source read piece by piece, so that no file is ever held whole.
#include "chip/rhythm_files.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/regular_file.h"

namespace chip {

namespace {

const char* const kInstrumentFileNames[ym2608::kRhythmInstruments] = {
    "2608_BD.WAV", "2608_SD.WAV", "2608_TOP.WAV", "2608_HH.WAV", "2608_TOM.WAV", "2608_RIM.WAV"};
const char kRimShotFallback[] = "2608_RYM.WAV";

bool readFromFile(void* context, size_t offset, uint8_t* out, size_t count) {
  FILE* file = static_cast<FILE*>(context);
  if (offset > 0x7FFFFFFF || std::fseek(file, static_cast<long>(offset), SEEK_SET) != 0) return false;
  return std::fread(out, 1, count, file) == count;
}

// Opens folder + name, a regular file only; the path is built on the heap, so no folder is too
// long for it.
FILE* openInFolder(const char* folder, const char* name) {
  size_t folderLength = std::strlen(folder), nameLength = std::strlen(name);
  char* path = static_cast<char*>(std::malloc(folderLength + nameLength + 1));
  if (!path) return nullptr;
  std::memcpy(path, folder, folderLength);
  std::memcpy(path + folderLength, name, nameLength + 1);
  FILE* file = platform::openRegularFile(path);
  std::free(path);
  return file;
}

bool loadFile(FILE* file, dsp::MonoSamples* out) {
  if (std::fseek(file, 0, SEEK_END) != 0) return false;
  long end = std::ftell(file);
  if (end < 0) return false;
  dsp::WavBytes source{static_cast<size_t>(end), readFromFile, file};
  return dsp::parseMonoWav(source, ym2608::kRhythmDataLimitBytes, out);
}

}  // namespace

bool rhythmKitLoad(ym2608::RhythmKit* kit, const char* folder) {
  std::memset(kit, 0, sizeof *kit);
  if (!folder) folder = "";
  for (int instrument = 0; instrument < ym2608::kRhythmInstruments; ++instrument) {
    FILE* file = openInFolder(folder, kInstrumentFileNames[instrument]);
    if (!file && instrument == ym2608::kRhythmInstruments - 1)
      file = openInFolder(folder, kRimShotFallback);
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

}  // namespace chip
