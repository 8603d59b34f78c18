// Fuzz target: the fast FM engine against the plain FM model of the tests (tests/fm_model), both
// driven by the fuzzer's bytes read as a register program (register_program.h: FM writes of
// both banks and runs of samples of any length). Any difference in an output sample or in an
// operator's phase, envelope level or state is reported, with the writes that led to it, and
// ends the run as a crash.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fast_engine_pair.h"
#include "register_program.h"

namespace {
// Audio per input is bounded so that every input stays quick.
constexpr uint64_t kSamplesPerInput = 8192;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fm_model::FastEnginePair pair;
  if (!fm_model::runRegisterProgram(&pair, data, size, kSamplesPerInput)) {
    std::fprintf(stderr, "%s", pair.mismatch().c_str());
    std::abort();
  }
  return 0;
}
