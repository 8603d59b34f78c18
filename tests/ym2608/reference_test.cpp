// Every FM reference case rendered by our core and compared with the reference render sample
// for sample: share of identical samples, SNR, largest difference and first differing frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/shared_data.h"
#include "tools/ym2608_native/native_render.h"

using namespace native_render;

namespace {

// In power terms 40 dB lets the summed squared error reach 1/10000 of the reference's, an RMS
// error of 1 %.
constexpr double kMinimumSnrDb = 40;

// The 16-bit samples after the reference files' 44-byte header.
std::vector<int16_t> readWavSamples(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<int16_t> samples;
  // Each sample is put together low byte first; an odd last byte is dropped, and a file that
  // cannot be opened gives an empty vector, not an error.
  for (size_t i = 44; i + 1 < bytes.size(); i += 2)
    samples.push_back(static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8)));
  return samples;
}

struct Comparison {
  double identicalShare = 0, snrDb = 0;
  int largestDifference = 0;
  // Counts stereo frames, not samples; stays -1 when nothing differs.
  long firstDifferentFrame = -1;
};

Comparison compare(const std::vector<int16_t>& ours, const std::vector<int16_t>& reference) {
  Comparison c;
  size_t count = std::max(ours.size(), reference.size());
  double signal = 0, noise = 0;
  size_t identical = 0;
  for (size_t i = 0; i < count; ++i) {
    // The shorter render is padded with silence, so a missing tail counts as noise wherever the
    // other is not zero.
    int a = i < ours.size() ? ours[i] : 0, b = i < reference.size() ? reference[i] : 0;
    signal += static_cast<double>(b) * b;
    noise += static_cast<double>(a - b) * (a - b);
    if (a == b) {
      ++identical;
    } else {
      // Samples are interleaved left and right: indices 6 and 7 are both frame 3.
      if (c.firstDifferentFrame < 0) c.firstDifferentFrame = static_cast<long>(i / 2);
      c.largestDifference = std::max(c.largestDifference, std::abs(a - b));
    }
  }
  c.identicalShare = count ? static_cast<double>(identical) / count : 1;
  // Identical renders, silent ones included, would divide by zero here. A steady error of 1
  // against samples of 100 gives a ratio of 10000, or 40 dB.
  c.snrDb = noise == 0 ? INFINITY : 10 * std::log10(signal / noise);
  return c;
}

}  // namespace

TEST(FmReference, EveryFmCaseMatchesTheReferenceRender) {
  REQUIRE_SHARED_DATA();
  std::vector<std::string> cases;
  for (const auto& entry : std::filesystem::directory_iterator(sharedPath("reference/cases"))) {
    std::string name = entry.path().filename().string();
    if (name.rfind("fm_", 0) == 0 && entry.path().extension() == ".s98") cases.push_back(entry.path().stem().string());
  }
  // Directory order is unspecified; sorting keeps the printed table the same between runs.
  std::sort(cases.begin(), cases.end());
  // With no cases the loop below would check nothing and the test would pass.
  ASSERT_FALSE(cases.empty());
  std::printf("%-24s %10s %8s %8s %12s\n", "case", "identical", "SNR dB", "maxdiff", "first frame");
  for (const std::string& name : cases) {
    NativeRender render;
    ASSERT_TRUE(renderS98FileNative(sharedPath("reference/cases/" + name + ".s98"), &render)) << name;
    std::vector<int16_t> reference = readWavSamples(sharedPath("reference/native/" + name + ".fm.wav"));
    EXPECT_EQ(render.fm.size(), reference.size()) << name;
    Comparison c = compare(render.fm, reference);
    std::printf("%-24s %9.4f%% %8.1f %8d %12ld\n", name.c_str(), 100 * c.identicalShare, c.snrDb,
                c.largestDifference, c.firstDifferentFrame);
    // Only the length and the SNR decide a case; the other figures are just printed. EXPECT lets
    // the remaining cases run after a failure.
    EXPECT_GE(c.snrDb, kMinimumSnrDb) << name;
  }
}
