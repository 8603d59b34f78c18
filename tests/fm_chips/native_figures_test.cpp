// chip-native's files of the chips whose reference folders hold figures rather than renders: each
// DCSG and AY-3-8910 case rendered by the tool is, sample for sample, the render of the chip's
// core that the chip's own tests measure against the INDEX rows (tests/sn76489, tests/ssg): the
// DCSG's sum at clock / 16; the AY's SSG on its own variant, here at the YM2608's native rate
// that the module plays it at (nine counter ticks every four samples; the figure tests take one
// sample a tick). Both mono, the header's rate the whole native rate.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "sn76489/case_render.h"
#include "sn76489/machine_variant.h"
#include "ssg/case_render.h"
#include "support/shared_data.h"
#include "tools/chip_native/chip_native.h"

namespace {

std::vector<std::string> caseNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(sharedPath(folder + "/cases"))) {
    if (entry.path().extension() == ".s98") names.push_back(entry.path().stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<int16_t> narrowed(const std::vector<int32_t>& samples) {
  std::vector<int16_t> out(samples.size());
  std::transform(samples.begin(), samples.end(), out.begin(),
                 [](int32_t v) { return int16_t(std::clamp(v, -32768, 32767)); });
  return out;
}

// Every case of `folder` through chip-native against `render` of the same file.
template <class Render>
void expectEveryCaseAsItsCoreRender(const std::string& folder, size_t cases, Render render) {
  const std::vector<std::string> names = caseNames(folder);
  ASSERT_EQ(names.size(), cases) << folder;
  for (const std::string& name : names) {
    const std::string path = sharedPath(folder + "/cases/" + name + ".s98");
    chip_native::ChipNativeRender ours;
    std::string error;
    ASSERT_TRUE(chip_native::renderFirstDevice(path, &ours, &error)) << error;
    std::vector<int32_t> core;
    uint32_t rateField = 0;
    ASSERT_TRUE(render(path, &core, &rateField)) << name;
    EXPECT_EQ(ours.channels, 1) << name;
    EXPECT_EQ(ours.rateField, rateField) << name;
    const CaseComparison comparison = compareCaseSamples(ours.samples, narrowed(core), 1);
    std::printf("%-20s %zu samples, %9.4f%% identical\n", name.c_str(), ours.samples.size(),
                100 * comparison.identicalShare);
    EXPECT_EQ(ours.samples.size(), core.size()) << name;
    EXPECT_EQ(comparison.firstDifferentFrame, -1) << name;
  }
}

}  // namespace

TEST(ChipNativeFigures, EveryDcsgCaseIsTheCoreRenderItsFiguresAreMeasuredOn) {
  REQUIRE_SHARED_DATA();
  expectEveryCaseAsItsCoreRender("reference-dcsg", 6, [](const std::string& path, std::vector<int32_t>* samples,
                                                         uint32_t* rateField) {
    DcsgRender render;
    if (!renderDcsgCase(path, sn76489::kDefaultVariant, &render)) return false;
    *samples = render.samples;
    *rateField = render.clock / sn76489::kClockDivider;
    return true;
  });
}

TEST(ChipNativeFigures, EveryAyCaseIsTheSsgCoreRenderAtTheYm2608Rate) {
  REQUIRE_SHARED_DATA();
  // The YM2608 runs at four times the AY's clock, a sample every 72 of its clocks.
  constexpr uint32_t kTicksPerFourYm2608Samples = 9;
  expectEveryCaseAsItsCoreRender("reference-ay8910", 4, [](const std::string& path, std::vector<int32_t>* samples,
                                                           uint32_t* rateField) {
    SsgRender render;
    if (!renderAyCase(path, ssg::Variant::kAy38910, kTicksPerFourYm2608Samples, &render)) return false;
    *samples = render.samples;
    *rateField = uint32_t(render.sampleRate());
    return true;
  });
}
