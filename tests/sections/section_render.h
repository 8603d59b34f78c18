// Drives the SSG, rhythm and ADPCM-B blocks straight from an S98 log at the native rate, as the
// chip core does, for tests that look at the sections without the FM engine.
#pragma once
#include <cstdint>
#include <vector>

#include "s98_walk.h"
#include "ym2608/adpcmb.h"
#include "ym2608/rhythm.h"
#include "ym2608/ssg.h"

struct SectionBlocks {
  Ssg ssg{};
  AdpcmB adpcmb{};
  Rhythm rhythm{};
  std::vector<uint8_t> memory = std::vector<uint8_t>(262144);
  SectionBlocks();
  void write(uint32_t address, uint8_t data);
};

struct SectionRender {
  std::vector<int32_t> ssg;     // mono, one value per native sample
  std::vector<int32_t> stereo;  // ADPCM-B + rhythm, interleaved left/right
};

// Renders `samples` native samples of the log through `blocks`.
SectionRender renderSections(const S98Log& log, int64_t samples, SectionBlocks* blocks);
