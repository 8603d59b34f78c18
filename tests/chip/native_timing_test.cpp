// The module's output against the chip's native render put through the same resampler offline.
// When every write reaches the chip at its exact native sample, the native stream behind the
// output is the native render itself, so the two agree sample for sample, however the output is
// cut into blocks and at every output rate.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "chip/sound_chip.h"
#include "dsp/resampler.h"
#include "song/command_stream.h"
#include "song/sequencer.h"
#include "song/song.h"
#include "support/mix_accumulator.h"
#include "support/shared_data.h"
#include "tests/support/sound_chip_calls.h"
#include "tools/ym2608_native/native_render.h"

using namespace chip;
using namespace song;
using namespace native_render;

namespace {

constexpr uint32_t kClock = 3993600;
constexpr uint32_t kDivider = 72;  // no song here writes the prescaler
constexpr int32_t kTicksPerSecond = 100;

int16_t clamp16(int32_t value) { return static_cast<int16_t>(value > 32767 ? 32767 : (value < -32768 ? -32768 : value)); }

// The native mix resampled to `rate`: frame j lies j * step native samples in, and takes the
// filter phase of that position, looking one native sample further back above the native rate.
std::vector<int16_t> resampleOffline(const std::vector<int16_t>& mix, uint32_t rate, size_t frames) {
  dsp::ResamplerFilter filter;
  EXPECT_TRUE(dsp::resamplerBuild(&filter, kClock, kDivider, rate));
  const int64_t lag = filter.stepNumerator < filter.stepDenominator ? 1 : 0;
  const int64_t available = static_cast<int64_t>(mix.size() / 2);
  std::vector<int16_t> left(filter.taps), right(filter.taps), out;
  for (size_t frame = 0; frame < frames; ++frame) {
    uint64_t position = frame * filter.stepNumerator;
    int64_t newest = static_cast<int64_t>(position / filter.stepDenominator) - lag;
    EXPECT_LT(newest, available);
    for (int32_t i = 0; i < filter.taps; ++i) {
      int64_t n = newest - filter.taps + 1 + i;
      left[i] = n >= 0 && n < available ? mix[2 * n] : 0;
      right[i] = n >= 0 && n < available ? mix[2 * n + 1] : 0;
    }
    int32_t l, r;
    dsp::resamplerDotStereo(left.data(), right.data(), dsp::resamplerPhase(filter, position % filter.stepDenominator),
                       filter.taps, filter.coefficientBits, &l, &r);
    out.push_back(clamp16(l));
    out.push_back(clamp16(r));
  }
  dsp::resamplerFree(&filter);
  return out;
}

// Through the song player, as the host plays it at 44100 Hz: blocks of the sizes in `splits`,
// taken in turn, until `frames` frames are made.
std::vector<int16_t> renderWithPlayer(const std::string& path, size_t frames, const std::vector<int32_t>& splits) {
  std::vector<int16_t> out;
  Song* song = loadSong(path.c_str(), kDefaultSongSettings);
  if (!song) return out;
  setSongOutput(song, soundChipMaker(), testMixAccumulator());
  song->player.start(song);
  std::vector<int16_t> block;
  for (size_t turn = 0; out.size() < 2 * frames; ++turn) {
    int32_t count = splits[turn % splits.size()];
    if (static_cast<size_t>(count) > frames - out.size() / 2) count = static_cast<int32_t>(frames - out.size() / 2);
    block.assign(2 * static_cast<size_t>(count), 0);
    song->player.render(song, block.data(), count);
    out.insert(out.end(), block.begin(), block.end());
  }
  song->player.stop(song);
  song->player.destroy(song);
  return out;
}

// Straight into the chip at `rate` (a whole number of frames a tick): each wait's frames mixed in
// pieces of at most `split`, up to the first end byte.
std::vector<int16_t> renderWithChip(const std::string& path, uint32_t rate, int32_t split) {
  std::vector<int16_t> out;
  Song* song = loadSong(path.c_str(), kDefaultSongSettings);
  if (!song) return out;
  chipReset();
  chipWrite(0x29, 0x9F);
  const int32_t framesPerTick = static_cast<int32_t>(rate) / kTicksPerSecond;
  std::vector<int32_t> buffer;
  for (uint32_t offset = song->header.dataOffset;;) {
    StreamCommand command = readStreamCommand(song->songImage, song->imageLength, offset);
    if (command.kind == StreamCommandKind::end) break;
    if (command.kind == StreamCommandKind::write) chipWrite(command.address, command.data);
    for (int64_t left = command.kind == StreamCommandKind::wait ? int64_t(command.ticks) * framesPerTick : 0; left > 0;) {
      int32_t count = left < split ? static_cast<int32_t>(left) : split;
      buffer.assign(2 * static_cast<size_t>(count), 0);
      chipMix(buffer.data(), count);
      for (int32_t sample : buffer) out.push_back(clamp16(sample));
      left -= count;
    }
    offset = command.next;
  }
  song->player.destroy(song);
  return out;
}

// Where two stereo renders first part, or -1.
long firstDifferentFrame(const std::vector<int16_t>& a, const std::vector<int16_t>& b) {
  if (a.size() != b.size()) return static_cast<long>(std::min(a.size(), b.size()) / 2);
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return static_cast<long>(i / 2);
  return -1;
}

const std::vector<std::vector<int32_t>> kSplits = {{1323}, {441}, {1, 577, 2048, 13}, {176400}};

struct Source {
  std::string path;
  double seconds;  // compared from the start; 0: up to the first end byte
};

// Every reference case, whole, and the first 40 s of each shared song.
std::vector<Source> sources() {
  std::vector<Source> list;
  std::vector<std::string> cases;
  for (const auto& entry : std::filesystem::directory_iterator(sharedPath("reference/cases")))
    if (entry.path().extension() == ".s98") cases.push_back(entry.path().string());
  std::sort(cases.begin(), cases.end());
  for (const std::string& path : cases) list.push_back({path, 0});
  for (const char* name : {"lotus", "battleship", "is-this-what-you-desired"})
    list.push_back({sharedPath(std::string("music/") + name + ".s98"), 40});
  return list;
}

// A few cases that between them use every section, for the sweep over output rates.
const char* const kRateCases[] = {"fm_lfo_pm", "fm_ch3_special", "ssg_noise_periods", "ssg_env_shapes_0to7",
                                  "mix_fm_ssg_adpcmb", "adpcmb_sine_rates"};

}  // namespace

TEST(NativeTiming, PlayerOutputIsTheNativeRenderResampled) {
  REQUIRE_SHARED_DATA();
  ASSERT_TRUE(chipInit(kClock, 44100, true, OMBRIX_RHYTHM_KIT_FOLDER));
  for (const Source& source : sources()) {
    NativeRender native;
    ASSERT_TRUE(renderS98FileNative(source.path, &native, OMBRIX_RHYTHM_KIT_FOLDER)) << source.path;
    size_t frames = native.mix.size() / 2 * 1323 / 1664;
    if (source.seconds > 0) frames = std::min(frames, static_cast<size_t>(source.seconds * 44100));
    std::vector<int16_t> expected = resampleOffline(native.mix, 44100, frames);
    for (const std::vector<int32_t>& splits : kSplits) {
      std::vector<int16_t> ours = renderWithPlayer(source.path, frames, splits);
      EXPECT_EQ(firstDifferentFrame(ours, expected), -1)
          << source.path << ", blocks of " << splits.front() << (splits.size() > 1 ? " and others" : "");
    }
  }
}

TEST(NativeTiming, EveryOutputRateKeepsTheNativeTiming) {
  REQUIRE_SHARED_DATA();
  // Below, near and above the native rate of 55466.67 Hz.
  for (uint32_t rate : {8000u, 32000u, 48000u, 55400u, 55500u, 96000u, 192000u}) {
    ASSERT_TRUE(chipInit(kClock, rate, true, OMBRIX_RHYTHM_KIT_FOLDER));
    for (const char* name : kRateCases) {
      const std::string path = sharedPath(std::string("reference/cases/") + name + ".s98");
      NativeRender native;
      ASSERT_TRUE(renderS98FileNative(path, &native, OMBRIX_RHYTHM_KIT_FOLDER)) << path;
      for (int32_t split : {1, 300, 4096}) {
        std::vector<int16_t> ours = renderWithChip(path, rate, split);
        std::vector<int16_t> expected = resampleOffline(native.mix, rate, ours.size() / 2);
        EXPECT_EQ(firstDifferentFrame(ours, expected), -1) << name << " at " << rate << " Hz, pieces of " << split;
      }
    }
  }
  chipInit(kClock, 44100, true, OMBRIX_RHYTHM_KIT_FOLDER);
}
