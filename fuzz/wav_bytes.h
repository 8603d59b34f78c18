// RIFF WAVE images for the rhythm sample reader's seeds and for the rhythm kit the chip's fuzz
// targets load: a decaying tone, 16-bit samples.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct WavShape {
  uint32_t rate = 44100;
  uint32_t samples = 2000;
  uint16_t channels = 1;
  uint16_t formatTag = 1;
  bool chunkBeforeData = false;  // a "LIST" chunk between the format and the data chunks
  bool oddDataByte = false;      // a data chunk of odd length
};

std::vector<uint8_t> wavBytes(const WavShape& shape);

// Writes 2608_BD.WAV ... 2608_RIM.WAV into folder (ending in a slash); false on failure.
bool writeRhythmKit(const std::string& folder);
