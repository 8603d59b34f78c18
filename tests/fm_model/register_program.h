// Register programs for the differential tests: a byte string read as a stream of FM register
// writes and runs of samples, weighted towards what moves the sound (key on and off, frequencies,
// total levels, rates, SSG-type envelopes, the LFO, channel 3's special mode, algorithms and
// feedback) and towards run lengths at and around the fast engine's block edges. Any byte string
// is a program, so the fuzzer's inputs and the tests' random bytes are read alike.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fast_engine_pair.h"

namespace fm_model {

// Runs the program on the pair until its bytes or `sampleBudget` samples are used up; false at
// the first difference (pair->mismatch() describes it).
bool runRegisterProgram(FastEnginePair* pair, const uint8_t* bytes, size_t size, uint64_t sampleBudget);

// `size` random bytes from `seed`.
std::vector<uint8_t> randomProgram(uint32_t seed, size_t size);

}  // namespace fm_model
