// The every-type song through the real ombrix and module: each of its eleven devices is heard
// (the full render differs from the render with that device listed as none, by what that device
// plays, on the sides its panning leaves on and on no other), and info lists none of them as
// skipped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "fixture_songs.h"
#include "ombrix_run.h"
#include "wav_checks.h"

namespace {

std::vector<int16_t> render(const ScratchFolder& folder, const std::string& name, const Bytes& song) {
  const std::string out = folder.file(name + ".wav");
  const OmbrixResult result = runOmbrix({"render", writeSong(folder, name + ".s98", song), "-o", out, "-q"});
  EXPECT_EQ(0, result.status) << name << ": " << result.err;
  return result.status == 0 ? wavSamples(out) : std::vector<int16_t>{};
}

// The devices of everyDeviceSong in list order, and the sides each is heard on: the AY-3-8910's
// panning mutes its tone's right side, the DCSG's its left; every other one plays on both.
struct HeardDevice {
  const char* name;
  bool left, right;
};
constexpr HeardDevice kDevices[] = {
    {"YM2149", true, true}, {"YM2203", true, true},  {"YM2612", true, true},    {"YM2608", true, true},
    {"YM2151", true, true}, {"YM2413", true, true},  {"YM3526", true, true},    {"YM3812", true, true},
    {"YMF262", true, true}, {"AY-3-8910", true, false}, {"SN76489", false, true},
};
// The quietest of the tones (the YM2149's square, through the board's capacitor) peaks above 800.
constexpr int kHeardPeak = 256;

}  // namespace

TEST(EveryDevice, EachOfTheElevenIsHeardOnItsSides) {
  ScratchFolder folder;
  const std::vector<int16_t> full = render(folder, "full", everyDeviceSong());
  ASSERT_FALSE(full.empty());
  for (int silenced = 0; silenced < int(std::size(kDevices)); ++silenced) {
    const HeardDevice& device = kDevices[silenced];
    const std::vector<int16_t> without = render(folder, "without-" + std::to_string(silenced), everyDeviceSong(silenced));
    ASSERT_EQ(without.size(), full.size()) << device.name;
    int peak[2] = {0, 0};  // of what the device adds, on the left and the right
    for (size_t i = 0; i < full.size(); ++i) {
      const int added = std::abs(int(full[i]) - without[i]);
      if (added > peak[i % 2]) peak[i % 2] = added;
    }
    // A muted side carries nothing of it: the devices' frames are summed before the one saturation.
    const bool heard[2] = {device.left, device.right};
    for (int side = 0; side < 2; ++side) {
      if (heard[side]) {
        EXPECT_GE(peak[side], kHeardPeak) << device.name << (side ? ", right" : ", left");
      } else {
        EXPECT_EQ(peak[side], 0) << device.name << (side ? ", right" : ", left");
      }
    }
  }
}

TEST(EveryDevice, InfoListsEveryOneAsPlayed) {
  ScratchFolder folder;
  const std::string song = writeSong(folder, "every.s98", everyDeviceSong());
  const OmbrixResult info = runOmbrix({"info", song});
  ASSERT_EQ(0, info.status) << info.err;
  size_t devices = 0;
  for (size_t at = info.out.find("\ndevice: "); at != std::string::npos; at = info.out.find("\ndevice: ", at + 1)) ++devices;
  EXPECT_EQ(devices, std::size(kDevices)) << info.out;
  EXPECT_EQ(info.out.find("skipped"), std::string::npos) << info.out;
  EXPECT_EQ(info.err.find("skipped"), std::string::npos) << info.err;
  // Listing the tone's device as none is what skips it, as info says.
  const OmbrixResult silenced = runOmbrix({"info", writeSong(folder, "silenced.s98", everyDeviceSong(5))});
  ASSERT_EQ(0, silenced.status) << silenced.err;
  EXPECT_NE(silenced.out.find("skipped"), std::string::npos) << silenced.out;
}
