// Every OPL2 and OPL3 reference case rendered by our core and compared with its native render,
// sample for sample, one test a case: each prints the share of identical samples, the largest
// difference and the first frame that differs. The waveform-select enable's case differs where
// the chip plays sines and the reference, which ignores the enable, does not; its own test
// (waveform_enable_test.cpp) shows that this is the whole difference.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "opl/case_render.h"
#include "support/shared_data.h"

namespace {

struct ReferenceCase {
  const char* folder;
  const char* name;
  bool identical;  // false where the reference leaves out a rule of the chip
};

const ReferenceCase kCases[] = {
    {"reference-opl2", "opl2_block_sweep", true},    {"reference-opl2", "opl2_connections", true},
    {"reference-opl2", "opl2_env_attack", true},     {"reference-opl2", "opl2_env_decay", true},
    {"reference-opl2", "opl2_env_egt", true},        {"reference-opl2", "opl2_env_release", true},
    {"reference-opl2", "opl2_feedback", true},       {"reference-opl2", "opl2_ksl", true},
    {"reference-opl2", "opl2_ksr", true},            {"reference-opl2", "opl2_mod_depth", true},
    {"reference-opl2", "opl2_mul", true},            {"reference-opl2", "opl2_nine_channels", true},
    {"reference-opl2", "opl2_rhythm_all", true},     {"reference-opl2", "opl2_rhythm_each", true},
    {"reference-opl2", "opl2_sine", true},           {"reference-opl2", "opl2_tl_steps", true},
    {"reference-opl2", "opl2_tremolo", true},        {"reference-opl2", "opl2_vibrato", true},
    {"reference-opl2", "opl2_waveforms", true},      {"reference-opl2", "opl2_wse_gate", false},
    {"reference-opl3", "opl3_4op_conn0", true},      {"reference-opl3", "opl3_4op_conn1", true},
    {"reference-opl3", "opl3_4op_conn2", true},      {"reference-opl3", "opl3_4op_conn3", true},
    {"reference-opl3", "opl3_eighteen_sum", true},   {"reference-opl3", "opl3_new_bit", true},
    {"reference-opl3", "opl3_second_bank", true},    {"reference-opl3", "opl3_stereo_outputs", true},
    {"reference-opl3", "opl3_waveforms_0to7", true},
};

class OplReference : public testing::TestWithParam<ReferenceCase> {};

}  // namespace

TEST_P(OplReference, MatchesItsNativeRender) {
  REQUIRE_SHARED_DATA();
  const ReferenceCase& c = GetParam();
  OplReferenceCase reference;
  ASSERT_TRUE(readOplReference(c.folder, c.name, &reference)) << c.name;
  const std::vector<int16_t> ours = renderOplCase(reference.chipCase, reference.variant);
  const CaseComparison comparison = compareCaseSamples(ours, reference.wav.samples, reference.wav.channels);
  std::printf("%-22s identical %9.4f%%, largest difference %5d, first differing frame %ld\n", c.name,
              100 * comparison.identicalShare, comparison.largestDifference, comparison.firstDifferentFrame);
  EXPECT_EQ(ours.size(), reference.wav.samples.size());
  if (c.identical) {
    EXPECT_EQ(comparison.firstDifferentFrame, -1);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, OplReference, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ReferenceCase>& info) { return std::string(info.param.name); });

// The list above is every case the two folders hold.
TEST(OplReferenceFolders, EveryCaseIsListed) {
  REQUIRE_SHARED_DATA();
  std::set<std::string> listed, found;
  for (const ReferenceCase& c : kCases) listed.insert(std::string(c.folder) + "/" + c.name);
  for (const char* folder : {"reference-opl2", "reference-opl3"}) {
    for (const auto& entry : std::filesystem::directory_iterator(sharedPath(std::string(folder) + "/cases"))) {
      if (entry.path().extension() == ".s98") found.insert(std::string(folder) + "/" + entry.path().stem().string());
    }
  }
  EXPECT_EQ(found, listed);
}
