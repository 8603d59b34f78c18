// Every OPL2 and OPL3 reference case rendered by our core and compared with its native render,
// sample for sample: the share of identical samples, the largest difference and the first frame
// that differs. The waveform-select enable's case differs where the chip plays sines and the
// reference, which ignores the enable, does not; its own test shows that is the whole difference.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "opl/case_render.h"
#include "support/shared_data.h"

namespace {

struct ReferenceCase {
  const char* folder;
  const char* name;
  bool identical = true;  // false where the reference leaves out a rule of the chip
};

const ReferenceCase kCases[] = {
    {"reference-opl2", "opl2_block_sweep"},  {"reference-opl2", "opl2_connections"},
    {"reference-opl2", "opl2_env_attack"},   {"reference-opl2", "opl2_env_decay"},
    {"reference-opl2", "opl2_env_egt"},      {"reference-opl2", "opl2_env_release"},
    {"reference-opl2", "opl2_feedback"},     {"reference-opl2", "opl2_ksl"},
    {"reference-opl2", "opl2_ksr"},          {"reference-opl2", "opl2_mod_depth"},
    {"reference-opl2", "opl2_mul"},          {"reference-opl2", "opl2_nine_channels"},
    {"reference-opl2", "opl2_rhythm_all"},   {"reference-opl2", "opl2_rhythm_each"},
    {"reference-opl2", "opl2_sine"},         {"reference-opl2", "opl2_tl_steps"},
    {"reference-opl2", "opl2_tremolo"},      {"reference-opl2", "opl2_vibrato"},
    {"reference-opl2", "opl2_waveforms"},    {"reference-opl2", "opl2_wse_gate", false},
    {"reference-opl3", "opl3_4op_conn0"},
    {"reference-opl3", "opl3_4op_conn1"},    {"reference-opl3", "opl3_4op_conn2"},
    {"reference-opl3", "opl3_4op_conn3"},    {"reference-opl3", "opl3_eighteen_sum"},
    {"reference-opl3", "opl3_new_bit"},      {"reference-opl3", "opl3_second_bank"},
    {"reference-opl3", "opl3_stereo_outputs"}, {"reference-opl3", "opl3_waveforms_0to7"},
};

}  // namespace

TEST(OplReference, EveryCaseMatchesItsNativeRender) {
  REQUIRE_SHARED_DATA();
  std::printf("%-22s %10s %8s %12s\n", "case", "identical", "maxdiff", "first frame");
  for (const ReferenceCase& c : kCases) {
    OplReference reference;
    ASSERT_TRUE(readOplReference(c.folder, c.name, &reference)) << c.name;
    const std::vector<int16_t> ours = renderOplCase(reference.chipCase, reference.variant);
    const CaseComparison comparison = compareCaseSamples(ours, reference.wav.samples, reference.wav.channels);
    std::printf("%-22s %9.4f%% %8d %12ld\n", c.name, 100 * comparison.identicalShare,
                comparison.largestDifference, comparison.firstDifferentFrame);
    EXPECT_EQ(ours.size(), reference.wav.samples.size()) << c.name;
    if (c.identical) {
      EXPECT_EQ(comparison.firstDifferentFrame, -1) << c.name;
    }
  }
}
