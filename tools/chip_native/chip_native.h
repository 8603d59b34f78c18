// Native-rate renders of an S98 file's first device through the chip that plays it in songs,
// timed as the reference renders are: tick k begins at native sample floor(k x tick seconds x
// clock / divider), and the writes read before a wait act before its first sample.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace chip_native {

struct ChipNativeRender {
  std::vector<int16_t> samples;  // interleaved
  int channels = 0;
  uint32_t rateField = 0;  // the whole part of the native rate
};

// Replays the file (any form the song loader reads, every version) from power-on reset until the
// first end byte into a chip for its first device, as a song start sets it up; the other
// devices' writes are left out. False, with `error` saying why, when the file cannot be loaded
// or its first device is one the tool does not render.
bool renderFirstDevice(const std::string& path, ChipNativeRender* out, std::string* error);

}  // namespace chip_native
