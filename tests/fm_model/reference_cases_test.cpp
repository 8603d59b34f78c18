// The model against every reference render of its chips: each FM case of the YM2608, every
// OPN2 case and every OPM case, rendered at the native rate under the folders' timing rule
// (tick k begins at the native sample floor(k x tick x rate); the writes before a wait act
// before its first sample, in file order) and compared with the native render sample for
// sample, both sides, every frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fm_model.h"
#include "support/chip_case.h"
#include "support/shared_data.h"

using namespace fm_model;

namespace {

struct ReferenceFolder {
  FmChip chip;
  const char* folder;        // under the shared folder
  const char* casePrefix;    // the cases that are the model's
  const char* renderSuffix;  // the native render beside a case: native/<case><suffix>
  uint32_t clockDivider;     // input clocks per native sample
};

// Renders a case from power-on reset, as many frames as its end tick's first sample.
std::vector<int16_t> renderCase(const ChipCase& chipCase, const ReferenceFolder& folder) {
  const uint32_t clock = chipCase.devices[0].clock;
  const uint64_t frames = caseTickSample(chipCase, chipCase.endTick, clock, folder.clockDivider);
  std::vector<int16_t> stereo(2 * frames);
  FmModel model;
  modelReset(&model, folder.chip);
  uint64_t done = 0;
  for (const CaseWrite& write : chipCase.writes) {
    const uint64_t at = std::min(frames, caseTickSample(chipCase, write.tick, clock, folder.clockDivider));
    modelGenerate(&model, &stereo[2 * done], int(at - done));
    done = at;
    modelWrite(&model, write.bank, write.reg, write.data);
  }
  modelGenerate(&model, &stereo[2 * done], int(frames - done));
  return stereo;
}

void expectEveryCaseIdentical(const ReferenceFolder& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(sharedPath(std::string(folder.folder) + "/cases"))) {
    const std::string name = entry.path().stem().string();
    if (entry.path().extension() == ".s98" && name.rfind(folder.casePrefix, 0) == 0) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  ASSERT_FALSE(names.empty()) << folder.folder;
  std::printf("%-26s %10s %8s %12s\n", "case", "identical", "maxdiff", "first frame");
  for (const std::string& name : names) {
    ChipCase chipCase;
    ASSERT_TRUE(readChipCase(sharedPath(std::string(folder.folder) + "/cases/" + name + ".s98"), &chipCase)) << name;
    CaseWav reference;
    ASSERT_TRUE(readCaseWav(sharedPath(std::string(folder.folder) + "/native/" + name + folder.renderSuffix), &reference))
        << name;
    ASSERT_EQ(reference.channels, 2) << name;
    const std::vector<int16_t> ours = renderCase(chipCase, folder);
    const CaseComparison comparison = compareCaseSamples(ours, reference.samples, 2);
    std::printf("%-26s %9.4f%% %8d %12ld\n", name.c_str(), 100 * comparison.identicalShare,
                comparison.largestDifference, comparison.firstDifferentFrame);
    EXPECT_EQ(ours.size(), reference.samples.size()) << name;
    EXPECT_EQ(comparison.firstDifferentFrame, -1) << name << ": first difference at frame "
                                                  << comparison.firstDifferentFrame;
  }
}

}  // namespace

TEST(FMmodelReference, EveryOpnaFmCaseMatchesItsNativeRender) {
  REQUIRE_SHARED_DATA();
  expectEveryCaseIdentical({FmChip::opna, "reference", "fm_", ".fm.wav", 144});
}

TEST(FMmodelReference, EveryOpn2CaseMatchesItsNativeRender) {
  REQUIRE_SHARED_DATA();
  expectEveryCaseIdentical({FmChip::opn2, "reference-opn2", "", ".wav", 144});
}

TEST(FMmodelReference, EveryOpmCaseMatchesItsNativeRender) {
  REQUIRE_SHARED_DATA();
  expectEveryCaseIdentical({FmChip::opm, "reference-opm", "", ".wav", 64});
}
