// The demo rendered through the real player and module holds audible output of all four
// sections: rendered again with one section muted through plugin.ini, it loses a clear share
// of its energy, and the part it loses (the muted section's own output) is a clear share too.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Muting: the FM, rhythm and ADPCM volumes go silent from 192 on; the SSG's has no floor, and
// a large attenuation brings every level to 0.
struct Muting {
  const char* section;
  const char* key;
  int value;
};
const Muting kMutings[] = {{"FM", "VolumeFM", 192},
                           {"SSG", "VolumeSSG", 1000},
                           {"RHYTHM", "VolumeRHYTHM", 192},
                           {"ADPCM", "VolumeADPCM", 192}};

void PrintTo(const Muting& m, std::ostream* out) { *out << m.section; }

constexpr double kClearShare = 0.01;  // -20 dB against the whole mix: plainly audible

std::vector<int16_t> readWavSamples(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<int16_t> samples;
  for (size_t at = 12; at + 8 <= bytes.size();) {
    uint32_t size = bytes[at + 4] | bytes[at + 5] << 8 | bytes[at + 6] << 16 | static_cast<uint32_t>(bytes[at + 7]) << 24;
    if (std::string(bytes.begin() + at, bytes.begin() + at + 4) == "data") {
      size = std::min<uint32_t>(size, static_cast<uint32_t>(bytes.size() - at - 8));
      for (size_t i = 0; i + 1 < size; i += 2)
        samples.push_back(static_cast<int16_t>(bytes[at + 8 + i] | bytes[at + 9 + i] << 8));
      break;
    }
    at += 8 + size + (size & 1);
  }
  return samples;
}

double energy(const std::vector<int16_t>& samples) {
  double sum = 0;
  for (int16_t s : samples) sum += double(s) * s;
  return sum;
}

// Renders the demo through a copy of the module in a folder of its own, with `ini` as its
// plugin.ini and the build's rhythm kit beside it, as a user's plug-in folder would hold them.
std::vector<int16_t> renderDemo(const fs::path& folder, const std::string& ini) {
  fs::create_directories(folder);
  fs::copy_file(OMBRIX_MODULE, folder / fs::path(OMBRIX_MODULE).filename(), fs::copy_options::overwrite_existing);
  for (const char* name : {"BD", "SD", "TOP", "HH", "TOM", "RIM"}) {
    std::string file = std::string("2608_") + name + ".WAV";
    fs::copy_file(fs::path(OMBRIX_BIN_DIR) / file, folder / file, fs::copy_options::overwrite_existing);
  }
  std::ofstream(folder / "plugin.ini") << ini;
  const fs::path out = folder / "demo.wav";
  const std::string command = std::string("'") + OMBRIX_PLAYER + "' --module '" +
                              (folder / fs::path(OMBRIX_MODULE).filename()).string() + "' render '" +
                              OMBRIX_DEMO_S98 + "' -o '" + out.string() + "' 2>'" +
                              (folder / "stderr.txt").string() + "'";
  int status = std::system(command.c_str());
  EXPECT_EQ(status, 0) << command;
  return readWavSamples(out);
}

// Each test process renders only what its test needs (CTest runs every test on its own), once.
class SectionEnergy : public ::testing::TestWithParam<Muting> {
 protected:
  static void TearDownTestSuite() {
    std::error_code ignored;
    fs::remove_all(root(), ignored);
  }
  static const fs::path& root() {
    static const fs::path folder =
        fs::temp_directory_path() / ("ombrix-section-energy-" + std::to_string(::getpid()));
    return folder;
  }
  static const std::vector<int16_t>& full() {
    static const std::vector<int16_t> render = renderDemo(root() / "full", "[OMBRIX]\n");
    return render;
  }
  static std::vector<int16_t> muted(const Muting& m) {
    return renderDemo(root() / m.section,
                      std::string("[OMBRIX]\n") + m.key + "=" + std::to_string(m.value) + "\n");
  }
};

TEST_F(SectionEnergy, FullRenderIsAudibleAndUnclipped) {
  const std::vector<int16_t>& whole = full();
  ASSERT_GT(whole.size(), 2u * 44100 * 30);  // at least 30 s of stereo
  double rms = std::sqrt(energy(whole) / whole.size());
  EXPECT_GT(rms, 1000.0);  // above -30 dB of full scale
  size_t clipped = 0;
  for (int16_t s : whole) clipped += (s == 32767 || s == -32768);
  EXPECT_LT(clipped, whole.size() / 10000);
  std::printf("full render: %zu frames, RMS %.0f, %zu samples at full scale\n", whole.size() / 2, rms, clipped);
}

TEST_P(SectionEnergy, MutingTheSectionRemovesAClearShare) {
  const Muting& m = GetParam();
  const std::vector<int16_t>& render = full();
  const std::vector<int16_t> muted = SectionEnergy::muted(m);
  ASSERT_EQ(muted.size(), render.size());
  double removed = 0;
  for (size_t i = 0; i < render.size(); ++i) removed += double(render[i] - muted[i]) * (render[i] - muted[i]);
  const double whole = energy(render), left = energy(muted);
  std::printf("%s muted: %.1f%% of the energy remains; the section's own output is %.1f%% of it\n",
              m.section, 100 * left / whole, 100 * removed / whole);
  EXPECT_LT(left, whole * (1 - kClearShare));
  EXPECT_GT(removed, whole * kClearShare);
}

INSTANTIATE_TEST_SUITE_P(Sections, SectionEnergy, ::testing::ValuesIn(kMutings),
                         [](const ::testing::TestParamInfo<Muting>& info) { return std::string(info.param.section); });

}  // namespace
