// Every FM reference case rendered by our core and compared with the reference render sample for
// sample: every frame of both sides identical, with the share of identical samples, the largest
// difference and the first differing frame printed per case.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/chip_case.h"
#include "support/shared_data.h"
#include "tools/ym2608_native/native_render.h"

using namespace native_render;

TEST(FmReference, EveryFmCaseMatchesTheReferenceRender) {
  REQUIRE_SHARED_DATA();
  std::vector<std::string> cases;
  for (const auto& entry : std::filesystem::directory_iterator(sharedPath("reference/cases"))) {
    std::string name = entry.path().filename().string();
    if (name.rfind("fm_", 0) == 0 && entry.path().extension() == ".s98") cases.push_back(entry.path().stem().string());
  }
  std::sort(cases.begin(), cases.end());
  ASSERT_FALSE(cases.empty());
  std::printf("%-24s %10s %8s %12s\n", "case", "identical", "maxdiff", "first frame");
  for (const std::string& name : cases) {
    NativeRender render;
    ASSERT_TRUE(renderS98FileNative(sharedPath("reference/cases/" + name + ".s98"), &render)) << name;
    CaseWav reference;
    ASSERT_TRUE(readCaseWav(sharedPath("reference/native/" + name + ".fm.wav"), &reference)) << name;
    EXPECT_EQ(render.fm.size(), reference.samples.size()) << name;
    const CaseComparison c = compareCaseSamples(render.fm, reference.samples, 2);
    std::printf("%-24s %9.4f%% %8d %12ld\n", name.c_str(), 100 * c.identicalShare, c.largestDifference,
                c.firstDifferentFrame);
    EXPECT_EQ(c.firstDifferentFrame, -1) << name;
  }
}
