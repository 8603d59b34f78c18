// Drives the whole YM2608 core from an S98 log at the native rate, with the 256 KiB ADPCM
// memory the chip's set-up acquires, and collects its two native signals.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "s98_walk.h"
#include "ym2608/ym2608_chip.h"

struct CoreRig {
  std::unique_ptr<ym2608::Ym2608Chip> chip = std::make_unique<ym2608::Ym2608Chip>();
  // The chip at 3993600 Hz, taking over `kit` when one is given.
  explicit CoreRig(ym2608::RhythmKit* kit = nullptr);
};

struct CoreRender {
  std::vector<int32_t> digital;  // FM + ADPCM-B + rhythm, interleaved left/right
  std::vector<int32_t> ssg;      // raw mono SSG
};

// Renders `samples` native samples of the log, each write applied before the sample it is timed at.
CoreRender renderCore(const S98Log& log, int64_t samples, CoreRig* rig);
