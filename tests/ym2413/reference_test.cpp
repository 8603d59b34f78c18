// Every YM2413 reference case rendered by our core at the native rate and compared with the
// reference render sample for sample, both outputs: share of identical samples, largest
// difference and first differing frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/chip_case.h"
#include "support/shared_data.h"
#include "ym2413/ym2413.h"

namespace {

constexpr uint32_t kOpllType = 6;

// The case's writes played into a fresh chip, each before the first sample of its tick, up to
// the tick of the stream's end.
std::vector<int16_t> renderCase(const ChipCase& chipCase) {
  const uint32_t clock = chipCase.devices[0].clock;
  auto tickSample = [&](uint64_t tick) { return caseTickSample(chipCase, tick, clock, ym2413::kClockDivider); };
  ym2413::Ym2413 chip;
  std::vector<int32_t> out(tickSample(chipCase.endTick) * ym2413::kOutputsPerFrame);
  uint64_t done = 0;
  auto generateTo = [&](uint64_t frame) {
    if (frame <= done) return;
    chip.generate(&out[done * ym2413::kOutputsPerFrame], int(frame - done));
    done = frame;
  };
  for (const CaseWrite& w : chipCase.writes) {
    generateTo(tickSample(w.tick));
    chip.write(w.bank, w.reg, w.data);
  }
  generateTo(tickSample(chipCase.endTick));
  std::vector<int16_t> samples(out.size());
  std::transform(out.begin(), out.end(), samples.begin(), [](int32_t v) {
    return int16_t(std::clamp(v, -32768, 32767));
  });
  return samples;
}

TEST(Ym2413Reference, EveryCaseMatchesTheNativeRenderOnBothOutputs) {
  REQUIRE_SHARED_DATA();
  std::vector<std::string> cases;
  for (const auto& entry : std::filesystem::directory_iterator(sharedPath("reference-opll/cases")))
    if (entry.path().extension() == ".s98") cases.push_back(entry.path().stem().string());
  std::sort(cases.begin(), cases.end());
  ASSERT_EQ(cases.size(), 20u);
  std::printf("%-24s %10s %8s %12s\n", "case", "identical", "maxdiff", "first frame");
  for (const std::string& name : cases) {
    ChipCase chipCase;
    ASSERT_TRUE(readChipCase(sharedPath("reference-opll/cases/" + name + ".s98"), &chipCase)) << name;
    ASSERT_EQ(chipCase.devices.size(), 1u) << name;
    ASSERT_EQ(chipCase.devices[0].type, kOpllType) << name;
    CaseWav wav;
    ASSERT_TRUE(readCaseWav(sharedPath("reference-opll/native/" + name + ".wav"), &wav)) << name;
    ASSERT_EQ(wav.channels, ym2413::kOutputsPerFrame) << name;
    const CaseComparison c = compareCaseSamples(renderCase(chipCase), wav.samples, wav.channels);
    std::printf("%-24s %9.4f%% %8d %12ld\n", name.c_str(), 100 * c.identicalShare, c.largestDifference,
                c.firstDifferentFrame);
    EXPECT_EQ(c.firstDifferentFrame, -1) << name << ": first differing frame";
  }
}

}  // namespace
