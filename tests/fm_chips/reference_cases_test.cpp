// Every case of the OPN2's and the OPM's reference folders replayed into the chip that plays it
// (through chip-native's render of the file's first device, timed by the folders' rule) and
// compared with its native render on every frame of both sides: the share of identical
// samples, the largest difference and the first frame that differs, by case; and what the tool
// says of a file it cannot render.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/chip_case.h"
#include "support/s98_later.h"
#include "support/s98_writer.h"
#include "support/shared_data.h"
#include "tools/chip_native/chip_native.h"

namespace {

void expectEveryCaseIdentical(const std::string& folder, uint32_t rateField) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(sharedPath(folder + "/cases"))) {
    if (entry.path().extension() == ".s98") names.push_back(entry.path().stem().string());
  }
  std::sort(names.begin(), names.end());
  ASSERT_FALSE(names.empty()) << folder;
  std::printf("%-22s %10s %8s %12s\n", "case", "identical", "maxdiff", "first frame");
  for (const std::string& name : names) {
    chip_native::ChipNativeRender ours;
    std::string error;
    ASSERT_TRUE(chip_native::renderFirstDevice(sharedPath(folder + "/cases/" + name + ".s98"), &ours, &error))
        << error;
    CaseWav reference;
    ASSERT_TRUE(readCaseWav(sharedPath(folder + "/native/" + name + ".wav"), &reference)) << name;
    EXPECT_EQ(ours.channels, reference.channels) << name;
    EXPECT_EQ(ours.rateField, rateField) << name;
    const CaseComparison comparison = compareCaseSamples(ours.samples, reference.samples, 2);
    std::printf("%-22s %9.4f%% %8d %12ld\n", name.c_str(), 100 * comparison.identicalShare,
                comparison.largestDifference, comparison.firstDifferentFrame);
    EXPECT_EQ(ours.samples.size(), reference.samples.size()) << name;
    EXPECT_EQ(comparison.firstDifferentFrame, -1) << name;
  }
}

}  // namespace

TEST(FmChipReference, EveryOpn2CaseMatchesItsNativeRender) {
  REQUIRE_SHARED_DATA();
  expectEveryCaseIdentical("reference-opn2", 53267);
}

TEST(FmChipReference, EveryOpmCaseMatchesItsNativeRender) {
  REQUIRE_SHARED_DATA();
  expectEveryCaseIdentical("reference-opm", 62500);
}

// A first device the tool has no chip for, and a file it cannot load, are errors that say so.
TEST(ChipNative, NamesWhatItCannotRender) {
  LaterLayout layout;
  layout.devices = {{99, 4000000, 0}};
  const TempFile unknown = writeS98(rewriteAsLater(S98Writer().wait(1).end().image(), layout));
  chip_native::ChipNativeRender render;
  std::string error;
  EXPECT_FALSE(chip_native::renderFirstDevice(unknown.path(), &render, &error));
  EXPECT_NE(error.find("which is not played"), std::string::npos) << error;
  EXPECT_FALSE(chip_native::renderFirstDevice(unknown.path() + ".missing", &render, &error));
  EXPECT_NE(error.find("cannot load"), std::string::npos) << error;
}
