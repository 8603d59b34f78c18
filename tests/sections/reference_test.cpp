// Compares the SSG and ADPCM-B output with the reference renders of every ssg_*, adpcmb_* and
// mix_* case: prints the share of identical samples and the SNR per case, fails below 30 dB.
// With the chip's native renderer present the whole chip is compared (FM included); without it
// the sections are driven directly, and the FM file is compared only where FM is silent.
#include <dirent.h>

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "s98_walk.h"
#include "section_render.h"
#include "support/shared_data.h"
#ifdef OMBRIX_HAVE_NATIVE_RENDER
#include "tools/ym2608_native/native_render.h"
#endif

namespace {

struct Agreement {
  int32_t referencePeak;
  double identicalShare;
  double snrDb;  // infinite when identical
  size_t firstDifference;
};

template <typename T>
Agreement compare(const std::vector<int16_t>& reference, const std::vector<T>& ours) {
  size_t n = std::min(reference.size(), ours.size());
  double mean = 0;
  for (size_t i = 0; i < n; ++i) mean += reference[i];
  mean = n ? mean / n : 0;
  double signal = 0, noise = 0;
  size_t identical = 0, first = n;
  int32_t peak = 0;
  for (size_t i = 0; i < n; ++i) {
    peak = std::max(peak, std::abs(int32_t(reference[i])));
    double difference = double(ours[i]) - reference[i];
    if (difference == 0) {
      ++identical;
    } else if (first == n) {
      first = i;
    }
    signal += (reference[i] - mean) * (reference[i] - mean);
    noise += difference * difference;
  }
  double snr = noise == 0 ? INFINITY : 10 * std::log10(signal / noise);
  return {peak, n ? double(identical) / n : 1, snr, first};
}

std::vector<std::string> referenceCases() {
  std::vector<std::string> cases;
  std::string folder = sharedPath("reference/cases");
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* entry = readdir(dir)) {
      std::string name = entry->d_name;
      if (name.size() < 5 || name.substr(name.size() - 4) != ".s98") continue;
      name.resize(name.size() - 4);
      if (name.rfind("ssg_", 0) == 0 || name.rfind("adpcmb_", 0) == 0 || name.rfind("mix_", 0) == 0)
        cases.push_back(name);
    }
    closedir(dir);
  }
  std::sort(cases.begin(), cases.end());
  return cases;
}

// Prints and checks one comparison; returns the reference's peak.
int32_t expectAgreement(const std::string& label, const Agreement& a) {
  std::string snr = std::isinf(a.snrDb) ? "inf" : std::to_string(a.snrDb).substr(0, 6);
  std::string first = std::isinf(a.snrDb) ? "none" : std::to_string(a.firstDifference);
  std::printf("  %-28s reference peak %5d  identical %7.3f %%  SNR %s dB  first difference %s\n",
              label.c_str(), a.referencePeak, 100 * a.identicalShare, snr.c_str(), first.c_str());
  EXPECT_GE(a.snrDb, 30.0) << label;
  return a.referencePeak;
}

TEST(SectionReference, EverySsgAndAdpcmbCaseMatchesTheReferenceRenders) {
  REQUIRE_SHARED_DATA();
  std::vector<std::string> cases = referenceCases();
  ASSERT_FALSE(cases.empty());
  for (const std::string& name : cases) {
    WavSamples ssgReference, fmReference;
    ASSERT_TRUE(readWavSamples(sharedPath("reference/native/" + name + ".ssg.wav"), &ssgReference)) << name;
    bool hasFm = name.rfind("ssg_", 0) != 0;
    if (hasFm) {
      ASSERT_TRUE(readWavSamples(sharedPath("reference/native/" + name + ".fm.wav"), &fmReference)) << name;
    }
    std::string path = sharedPath("reference/cases/" + name + ".s98");
#ifdef OMBRIX_HAVE_NATIVE_RENDER
    NativeRender render;
    ASSERT_TRUE(renderS98FileNative(path, &render)) << name;
    int32_t peak = expectAgreement(name + " ssg", compare(ssgReference.samples, render.ssg));
    if (hasFm) {
      peak = std::max(peak, expectAgreement(name + " fm+adpcmb", compare(fmReference.samples, render.fm)));
    }
#else
    S98Log log;
    ASSERT_TRUE(readS98Log(path, &log)) << name;
    SectionBlocks blocks;
    SectionRender render = renderSections(log, int64_t(ssgReference.samples.size()), &blocks);
    int32_t peak = expectAgreement(name + " ssg", compare(ssgReference.samples, render.ssg));
    if (name.rfind("adpcmb_", 0) == 0) {
      peak = std::max(peak, expectAgreement(name + " adpcmb", compare(fmReference.samples, render.stereo)));
    }
#endif
    EXPECT_GT(peak, 0) << name << ": every compared reference signal is silent";
  }
}

}  // namespace
