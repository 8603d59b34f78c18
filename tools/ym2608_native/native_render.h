// Native-rate renders of an S98 file through our YM2608 core, timed as the reference renders
// are, for comparing the core with them sample for sample.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace native_render {

struct NativeRender {
  std::vector<int16_t> fm;   // digital sum (FM + ADPCM-B + rhythm), interleaved left/right, one frame per native sample
  std::vector<int16_t> ssg;  // raw SSG, mono, one value per native sample
  // The board's mix of the two, as the output stage resamples it, interleaved left/right.
  std::vector<int16_t> mix;
};

// Replays an S98 file (any form loadSong accepts) into a fresh core from power-on reset with the
// reference timing rule (tick k begins at native sample floor(1664 k / 3)) until the first end
// byte, producing floor(1664 * ticks / 3) native samples. The core starts as a song start leaves
// it (register 0x29 = 0x9F), with the rhythm kit from `rhythmFolder` when one is named, each
// rhythm instrument at `rhythmInstrumentAmount` half-decibel steps. False when the file cannot be
// loaded.
bool renderS98FileNative(const std::string& path, NativeRender* out, const char* rhythmFolder = nullptr,
                         int32_t rhythmInstrumentAmount = 0);

// Writes 16-bit PCM as the reference files hold it: a 44-byte header with the rate field
// `rateField` (the YM2608's 55466 unless given).
bool writeNativeWav(const std::string& path, const std::vector<int16_t>& samples, int channels,
                    uint32_t rateField = 55466);

}  // namespace native_render
