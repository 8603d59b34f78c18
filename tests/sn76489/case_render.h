// A DCSG reference case played through the core at its native rate: every write acts at the
// first sample of its tick (tick k begins at sample floor(k x 0.01 x clock / 16)), in file order.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "sn76489/sn76489.h"
#include "support/chip_case.h"

struct DcsgRender {
  ChipCase chipCase;
  uint32_t clock = 0;
  std::vector<int32_t> samples;  // from tick 0 to the end byte's tick
  // The native sample at which `tick` begins.
  uint64_t tickSample(uint64_t tick) const;
  double nativeRate() const;
};

// False when the case cannot be read or its one device is not a DCSG.
bool renderDcsgCase(const std::string& path, sn76489::Variant variant, DcsgRender* render);
