// The OPL2's waveform-select enable (register 0x01 bit 5), which the reference renders do not
// model, and the YM3526, which has no render of its own: both against the OPL2 renders and our
// own renders of changed cases.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "opl/case_render.h"
#include "support/shared_data.h"

namespace {

constexpr uint8_t kWaveSelectEnable = 0x20;

bool isEnableWrite(const CaseWrite& w) { return w.bank == 0 && w.reg == 0x01; }
bool isWaveformWrite(const CaseWrite& w) { return w.bank == 0 && w.reg >= 0xE0 && w.reg <= 0xF5; }

ChipCase changedCase(const ChipCase& original, const std::function<void(CaseWrite*)>& change) {
  ChipCase changed = original;
  for (CaseWrite& w : changed.writes) change(&w);
  return changed;
}

// For each frame of the case, whether the enable is set at that frame.
std::vector<bool> enableByFrame(const ChipCase& chipCase, size_t frames) {
  const uint64_t clock = chipCase.devices[0].clock;
  std::vector<bool> enabled(frames, false);
  for (const CaseWrite& w : chipCase.writes) {
    if (!isEnableWrite(w)) continue;
    for (uint64_t n = caseTickSample(chipCase, w.tick, clock, 72); n < frames; ++n)
      enabled[n] = (w.data & kWaveSelectEnable) != 0;
  }
  return enabled;
}

const char* const kOpl2Cases[] = {
    "opl2_block_sweep", "opl2_connections", "opl2_env_attack", "opl2_env_decay",  "opl2_env_egt",
    "opl2_env_release", "opl2_feedback",    "opl2_ksl",        "opl2_ksr",        "opl2_mod_depth",
    "opl2_mul",         "opl2_nine_channels", "opl2_rhythm_all", "opl2_rhythm_each", "opl2_sine",
    "opl2_tl_steps",    "opl2_tremolo",     "opl2_vibrato",    "opl2_waveforms",  "opl2_wse_gate",
};

}  // namespace

// With the enable's gate held open (bit 5 set in every write of register 0x01) our render is the
// reference's; as the chip is built, it differs from it exactly where the enable is 0, and there
// it plays what the case plays with every waveform register at 0: the sine.
TEST(OplWaveformEnable, TheGateCaseDiffersFromItsRenderByTheEnableAlone) {
  REQUIRE_SHARED_DATA();
  OplReferenceCase reference;
  ASSERT_TRUE(readOplReference("reference-opl2", "opl2_wse_gate", &reference));
  const std::vector<int16_t>& rendered = reference.wav.samples;

  const ChipCase gateOpen = changedCase(reference.chipCase, [](CaseWrite* w) {
    if (isEnableWrite(*w)) w->data |= kWaveSelectEnable;
  });
  const CaseComparison open = compareCaseSamples(renderOplCase(gateOpen, opl::Variant::Opl2), rendered, 1);
  EXPECT_EQ(open.firstDifferentFrame, -1) << "largest difference " << open.largestDifference;

  const std::vector<int16_t> ours = renderOplCase(reference.chipCase, opl::Variant::Opl2);
  const std::vector<int16_t> sine = renderOplCase(
      changedCase(reference.chipCase, [](CaseWrite* w) { if (isWaveformWrite(*w)) w->data = 0; }),
      opl::Variant::Opl2);
  ASSERT_EQ(ours.size(), rendered.size());
  const std::vector<bool> enabled = enableByFrame(reference.chipCase, ours.size());
  size_t differing = 0, enabledFrames = 0;
  for (size_t n = 0; n < ours.size(); ++n) {
    enabledFrames += enabled[n];
    differing += ours[n] != rendered[n];
    ASSERT_EQ(ours[n], enabled[n] ? rendered[n] : sine[n]) << "frame " << n << (enabled[n] ? " (enabled)" : "");
  }
  std::printf("opl2_wse_gate: %.4f%% identical to the render; %zu of %zu frames with the enable set\n",
              100.0 * static_cast<double>(ours.size() - differing) / static_cast<double>(ours.size()), enabledFrames,
              ours.size());
  EXPECT_GT(differing, 0u);  // the sine where the render plays waveform 2
  EXPECT_GT(enabledFrames, 0u);
}

// The YM3526 is the OPL2 without waveforms: every OPL2 case on it plays as on an OPL2 whose
// enable is never set, and a case that selects no waveform plays its OPL2 render exactly.
TEST(OplWaveformEnable, TheYm3526PlaysTheOpl2CasesAsAnOpl2WithoutTheEnable) {
  REQUIRE_SHARED_DATA();
  for (const char* name : kOpl2Cases) {
    OplReferenceCase reference;
    ASSERT_TRUE(readOplReference("reference-opl2", name, &reference)) << name;
    const std::vector<int16_t> opl = renderOplCase(reference.chipCase, opl::Variant::Opl);
    const ChipCase enableOff = changedCase(reference.chipCase, [](CaseWrite* w) {
      if (isEnableWrite(*w)) w->data &= ~kWaveSelectEnable;
    });
    EXPECT_EQ(opl, renderOplCase(enableOff, opl::Variant::Opl2)) << name;
    bool selectsWaveforms = false;
    for (const CaseWrite& w : reference.chipCase.writes) selectsWaveforms |= isWaveformWrite(w) && (w.data & 3);
    if (!selectsWaveforms) {
      EXPECT_EQ(opl, reference.wav.samples) << name;
    }
  }
}
