// Fuzz target: the fast FM engine against the plain FM model of the tests (tests/fm_model), both
// as the chip the input's first byte names (OPNA, OPN2, OPM) and driven by the rest read as a
// register program (register_program.h: writes to every register of the chip, both banks of the
// OPN family, and runs of samples of any length). Any difference in an output sample or in an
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
constexpr fm_model::FmChip kChips[3] = {fm_model::FmChip::opna, fm_model::FmChip::opn2, fm_model::FmChip::opm};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  fm_model::FastEnginePair pair(kChips[data[0] % 3]);
  if (!fm_model::runRegisterProgram(&pair, data + 1, size - 1, kSamplesPerInput)) {
    std::fprintf(stderr, "%s", pair.mismatch().c_str());
    std::abort();
  }
  return 0;
}
