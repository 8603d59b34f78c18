// What the register programs of every chip share: the program's bytes read in order, the run
// lengths they pick, and the values that keep a voice heard.
#pragma once
#include <cstddef>
#include <cstdint>

#include "fast_engine_pair.h"

namespace fm_model {

// The bytes read in order; past the end every byte reads 0 and the program stops.
class ProgramBytes {
 public:
  ProgramBytes(const uint8_t* bytes, size_t size) : bytes_(bytes), size_(size) {}
  uint8_t next() { return at_ < size_ ? bytes_[at_++] : 0; }
  bool done() const { return at_ >= size_; }

 private:
  const uint8_t* bytes_;
  size_t size_;
  size_t at_ = 0;
};

// Run lengths at and around the fast engine's block of 256 samples and its multiples, and the
// shortest ones, which put writes on every sample.
constexpr int kEdgeRuns[] = {1, 2, 3, 4, 5, 6, 254, 255, 256, 257, 258, 510, 511, 512, 513, 514, 767, 768, 769, 1024};
constexpr int kLongestRun = 1024;

inline int runLength(ProgramBytes* bytes) {
  const uint8_t pick = bytes->next();
  if (pick < 80) return kEdgeRuns[pick % (sizeof kEdgeRuns / sizeof kEdgeRuns[0])];
  return 1 + ((pick << 8) | bytes->next()) % kLongestRun;
}

// Total levels mostly low enough to be heard.
inline uint8_t totalLevel(uint8_t pick, uint8_t value) { return pick < 160 ? value & 0x1F : value & 0x7F; }
// Attack rates mostly fast, with the key scale in bits 7-6.
inline uint8_t attackRate(uint8_t pick, uint8_t value) {
  return uint8_t((value & 0xC0) | ((pick & 0x20) ? 31 - (pick & 7) : pick & 31));
}

// Runs the program's next run of samples, within the budget; false at a difference.
inline bool runSamples(FastEnginePair* pair, ProgramBytes* program, uint64_t sampleBudget) {
  const uint64_t left = sampleBudget - pair->samples();
  const int length = runLength(program);
  return pair->generate(left < uint64_t(length) ? int(left) : length);
}

// The OPM's programs (opm_register_program.cpp).
bool runOpmProgram(FastEnginePair* pair, ProgramBytes* program, uint64_t sampleBudget);

}  // namespace fm_model
