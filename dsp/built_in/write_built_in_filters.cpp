// write-built-in-filters OUTPUT.cpp: designs the output filter of every rate in kKnownRates
// with the resampler's own design code and the sample kernel of ratio 1 with the kernel's, and
// writes them as the C++ source of kBuiltInFilters (one table per distinct step) and
// kBuiltInSampleKernel. Run by the build; the module's tests check the tables against a
// design at run time.
#include <cstdio>
#include <vector>

#include "dsp/built_in_filters.h"
#include "dsp/resampler_design.h"
#include "dsp/sample_kernel.h"

namespace {

struct Designed {
  dsp::ResamplerFilter plan;
  int32_t bits;
  std::vector<int16_t> rows;
};

bool writeSource(std::FILE* out, const std::vector<Designed>& filters) {
  std::fprintf(out,
               "// Written by write-built-in-filters from dsp/built_in_filters.h's kKnownRates: do not edit.\n"
               "#include \"dsp/built_in_filters.h\"\n\nnamespace dsp {\n\nnamespace {\n\n");
  for (size_t f = 0; f < filters.size(); ++f) {
    std::fprintf(out, "const int16_t kRows%zu[] = {", f);
    const std::vector<int16_t>& rows = filters[f].rows;
    for (size_t i = 0; i < rows.size(); ++i) std::fprintf(out, "%s%d,", i % 16 ? "" : "\n", rows[i]);
    std::fprintf(out, "\n};\n\n");
  }
  std::fprintf(out, "}  // namespace\n\nconst BuiltInFilter kBuiltInFilters[] = {\n");
  for (size_t f = 0; f < filters.size(); ++f) {
    const dsp::ResamplerFilter& plan = filters[f].plan;
    std::fprintf(out, "    {%d, %u, %u, %d, %d, %d, kRows%zu},\n", dsp::kOutputRateHz, plan.stepNumerator,
                 plan.stepDenominator, plan.taps, plan.phases, filters[f].bits, f);
  }
  std::fprintf(out, "};\nconst int32_t kBuiltInFilterCount = %zu;\n\n", filters.size());
  dsp::SampleKernel kernel{};
  dsp::designSampleKernel(&kernel, 1);
  std::fprintf(out, "const SampleKernel kBuiltInSampleKernel = {%d, {", kernel.taps);
  for (const auto& phase : kernel.coefficients) {
    std::fprintf(out, "\n    {");
    for (int16_t coefficient : phase) std::fprintf(out, "%d,", coefficient);
    std::fprintf(out, "},");
  }
  std::fprintf(out, "\n}};\n\n}  // namespace dsp\n");
  return std::ferror(out) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: write-built-in-filters OUTPUT.cpp\n");
    return 2;
  }
  std::vector<Designed> filters;
  for (const dsp::KnownRate& rate : dsp::kKnownRates) {
    Designed designed;
    if (!dsp::resamplerPlan(&designed.plan, rate.clock, rate.divider, dsp::kOutputRateHz)) {
      std::fprintf(stderr, "write-built-in-filters: no filter for %u / %u\n", rate.clock, rate.divider);
      return 1;
    }
    bool known = false;
    for (const Designed& other : filters) {
      known = known || (other.plan.stepNumerator == designed.plan.stepNumerator &&
                        other.plan.stepDenominator == designed.plan.stepDenominator);
    }
    if (known) continue;
    designed.rows.resize(static_cast<size_t>(designed.plan.phases) * static_cast<size_t>(designed.plan.taps));
    designed.bits = dsp::resamplerDesignRows(designed.plan, designed.rows.data());
    filters.push_back(std::move(designed));
  }
  std::FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  const bool written = writeSource(out, filters);
  if (std::fclose(out) != 0 || !written) {
    std::fprintf(stderr, "write-built-in-filters: cannot write %s\n", argv[1]);
    std::remove(argv[1]);
    return 1;
  }
  return 0;
}
