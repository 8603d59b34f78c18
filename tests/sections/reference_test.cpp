// Compares the SSG and ADPCM-B output with the reference renders of every ssg_*, adpcmb_* and
// mix_* case: prints the share of identical samples and the SNR per case, fails below 30 dB.
// The whole core is driven, with the ADPCM memory attached as the chip set-up attaches it.
#include <dirent.h>

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "chip/rhythm_files.h"
#include "s98_walk.h"
#include "support/chip_case.h"
#include "section_render.h"
#include "support/shared_data.h"
#include "wav_builder.h"

using namespace chip;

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
  std::printf("  %-30s reference peak %5d  identical %7.3f %%  SNR %s dB  first difference %s\n",
              label.c_str(), a.referencePeak, 100 * a.identicalShare, snr.c_str(), first.c_str());
  EXPECT_GE(a.snrDb, 30.0) << label;
  return a.referencePeak;
}

TEST(SectionReference, EverySsgAndAdpcmbCaseMatchesTheReferenceRenders) {
  REQUIRE_SHARED_DATA();
  std::vector<std::string> cases = referenceCases();
  ASSERT_FALSE(cases.empty());
  for (const std::string& name : cases) {
    CaseWav ssgReference, digitalReference;
    ASSERT_TRUE(readCaseWav(sharedPath("reference/native/" + name + ".ssg.wav"), &ssgReference)) << name;
    ASSERT_TRUE(readCaseWav(sharedPath("reference/native/" + name + ".fm.wav"), &digitalReference)) << name;
    S98Log log;
    ASSERT_TRUE(readS98Log(sharedPath("reference/cases/" + name + ".s98"), &log)) << name;
    CoreRig rig;
    CoreRender render = renderCore(log, int64_t(ssgReference.samples.size()), &rig);
    int32_t peak = expectAgreement(name + " ssg", compare(ssgReference.samples, render.ssg));
    peak = std::max(peak, expectAgreement(name + " fm+adpcmb", compare(digitalReference.samples, render.digital)));
    EXPECT_GT(peak, 0) << name << ": every compared reference signal is silent";
  }
}

// The mixed case with a bass drum struck on the left: with a complete kit the drum adds exactly
// its level to the left side and nothing else changes; with five of six files it is silent and
// FM, SSG and ADPCM-B still match the reference.
TEST(SectionReference, RhythmPlaysBesideTheOtherSectionsOnlyWithACompleteKit) {
  REQUIRE_SHARED_DATA();
  const std::string name = "mix_fm_ssg_adpcmb";
  CaseWav ssgReference, digitalReference;
  ASSERT_TRUE(readCaseWav(sharedPath("reference/native/" + name + ".ssg.wav"), &ssgReference));
  ASSERT_TRUE(readCaseWav(sharedPath("reference/native/" + name + ".fm.wav"), &digitalReference));
  S98Log log;
  ASSERT_TRUE(readS98Log(sharedPath("reference/cases/" + name + ".s98"), &log));
  constexpr int64_t kStrike = 30000, kDrumLength = 4410;  // native samples; the drum: 0.1 s at 44100 Hz
  auto at = std::find_if(log.writes.begin(), log.writes.end(), [](const TimedWrite& w) { return w.sample > kStrike; });
  log.writes.insert(at, {{kStrike, 0x11, 63}, {kStrike, 0x18, 0x80 | 31}, {kStrike, 0x10, 0x01}});

  for (bool complete : {true, false}) {
    KitFolder folder;
    ASSERT_TRUE(folder.addKit({kKitNames.begin() + 1, kKitNames.end() - (complete ? 0 : 1)}));
    WavLayout drum;
    drum.samples.assign(kDrumLength, 8000);
    ASSERT_TRUE(folder.add(kKitNames[0], drum));
    ym2608::RhythmKit kit{};
    EXPECT_EQ(rhythmKitLoad(&kit, folder.path.c_str()), complete);
    CoreRig rig(&kit);
    for (int i = 0; i < ym2608::kRhythmInstruments; ++i) rig.chip->setRhythmVolume(i, 20);
    CoreRender render = renderCore(log, int64_t(ssgReference.samples.size()), &rig);
    EXPECT_TRUE(std::equal(render.ssg.begin(), render.ssg.end(), ssgReference.samples.begin()));
    int64_t expectedEnd = kStrike + int64_t(kDrumLength * (3993600.0 / 72) / 44100);
    for (size_t frame = 0; frame < render.digital.size() / 2; ++frame) {
      int64_t n = int64_t(frame);
      int32_t left = render.digital[2 * frame] - digitalReference.samples[2 * frame];
      int32_t right = render.digital[2 * frame + 1] - digitalReference.samples[2 * frame + 1];
      ASSERT_EQ(right, 0) << "frame " << frame;
      // Total level 63, instrument level 31 and amount 20: half the sample's value.
      bool steady = complete && n > kStrike + 20 && n < expectedEnd - 20;
      bool quiet = !complete || n < kStrike || n > expectedEnd + 20;
      if (steady) {
        ASSERT_EQ(left, 4000) << "frame " << frame;
      }
      if (quiet) {
        ASSERT_EQ(left, 0) << "frame " << frame;
      }
    }
  }
}

}  // namespace
