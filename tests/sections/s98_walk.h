// The YM2608 reference cases as the section tests read them: the register writes of a file with
// the native FM sample at which each takes effect (tick k begins at sample floor(1664 k / 3)),
// through the chip cases' reader (support/chip_case.h).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct TimedWrite {
  int64_t sample;
  uint32_t address;  // 0x000-0x0FF first bank, 0x100 + r second bank
  uint8_t data;
};

struct S98Log {
  std::vector<TimedWrite> writes;
  int64_t endSample = 0;  // the sample at which the stream's end byte is reached
};

bool readS98Log(const std::string& path, S98Log* log);
