// An AY-3-8910 case played through the SSG core: one device of type 15, whose counter ticks at
// its clock / 8; tick k of the case begins at counter tick floor(k x 0.01 x clock / 8) and its
// writes act before it, in file order. With 4 ticks per four samples the render holds one sample
// per counter tick; with 9, the native samples of a YM2608 at four times the clock.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "ssg/variant.h"
#include "support/chip_case.h"

struct SsgRender {
  ChipCase chipCase;
  uint32_t clock = 0;
  uint32_t ticksPerFourSamples = 4;
  std::vector<int32_t> samples;  // from tick 0 to the end byte's tick
  // The sample at which `tick` begins.
  uint64_t tickSample(uint64_t tick) const;
  double sampleRate() const;
};

// False when the case cannot be read or its one device is not an AY-3-8910.
bool renderAyCase(const std::string& path, ssg::Variant variant, uint32_t ticksPerFourSamples, SsgRender* render);
