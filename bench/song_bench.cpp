// song_bench [SONG.s98...]: what playing a song costs, for the shared songs and the demo unless
// songs are named. Prints the chip's start-up (chipInit: filter design, memory, rhythm kit) and,
// per song rendered through the sequencer in the host's 30 ms blocks for its first pass (the
// fastest of three runs), the CPU time per second of music, the multiple of real time that makes, and the CPU time of the
// median and of the worst block (the worst block is what decides whether a media player keeps
// up without a glitch). A benchmark: it prints figures and passes no judgement.
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "chip/sound_chip.h"
#include "dsp/output_rate.h"
#include "song/command_stream.h"
#include "song/sequencer.h"
#include "song/song.h"
#include "ym2608/pc98_clock.h"

using namespace chip;
using namespace song;
using namespace ym2608;

namespace {

constexpr int32_t kBlockFrames = 1323;  // 30 ms, the host's block
constexpr int kStartupRuns = 20;
// Each song is rendered this often; the fastest run counts, as the one least disturbed by the
// rest of the machine. The blocks' figures are over all runs.
constexpr int kSongRuns = 3;

double cpuSeconds() {
  timespec now;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + now.tv_nsec * 1e-9;
}

// Ticks up to the first end byte: the song's first pass.
int64_t firstPassTicks(const Song& song) {
  int64_t ticks = 0;
  for (uint32_t offset = song.header.dataOffset;;) {
    StreamCommand command = readStreamCommand(song.songImage, song.imageLength, offset);
    if (command.kind == StreamCommandKind::end) return ticks;
    if (command.kind == StreamCommandKind::wait) ticks += command.ticks;
    offset = command.next;
  }
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> songs(argv + 1, argv + argc);
  if (songs.empty()) {
    for (const char* name : {"lotus", "battleship", "is-this-what-you-desired"})
      songs.push_back(std::string(OMBRIX_SHARED_DIR) + "/music/" + name + ".s98");
    songs.push_back(OMBRIX_DEMO_S98);
  }

  std::vector<double> startups;
  for (int run = 0; run < kStartupRuns; ++run) {
    double begin = cpuSeconds();
    chipInit(kPc98ChipClockHz, dsp::kOutputRateHz, true, OMBRIX_RHYTHM_KIT_FOLDER);
    startups.push_back(cpuSeconds() - begin);
  }
  std::printf("start-up (chipInit): median %.2f ms CPU, %d runs\n", median(startups) * 1e3, kStartupRuns);
  std::printf("%-28s %9s %12s %10s %12s %12s\n", "song", "music s", "CPU ms/s", "x real", "median block",
              "worst block");

  std::vector<double> costs;
  std::vector<int16_t> block(2 * kBlockFrames);
  std::vector<int32_t> accumulator(2 * kMixAccumulatorFrames);
  for (const std::string& path : songs) {
    Song* song = loadSong(path.c_str(), kDefaultSongSettings);
    std::string name = path.substr(path.find_last_of('/') + 1);
    if (!song) {
      std::printf("%-28s cannot be loaded\n", name.c_str());
      continue;
    }
    const int64_t frames = firstPassTicks(*song) * kFramesPerTick;
    setSongOutput(song, soundChipMaker(), accumulator.data());
    std::vector<double> blocks;
    double total = 0;
    for (int run = 0; run < kSongRuns; ++run) {
      song->player.start(song);
      double runTotal = 0;
      for (int64_t done = 0; done < frames; done += kBlockFrames) {
        double begin = cpuSeconds();
        song->player.render(song, block.data(), kBlockFrames);
        double spent = cpuSeconds() - begin;
        blocks.push_back(spent);
        runTotal += spent;
      }
      total = run == 0 || runTotal < total ? runTotal : total;
    }
    song->player.destroy(song);
    const double music = static_cast<double>(frames) / dsp::kOutputRateHz;
    costs.push_back(total * 1e3 / music);
    std::printf("%-28s %9.2f %12.2f %10.1f %9.0f us %9.0f us\n", name.c_str(), music, total * 1e3 / music,
                music / total, median(blocks) * 1e6, *std::max_element(blocks.begin(), blocks.end()) * 1e6);
  }
  std::printf("median CPU per second of music: %.2f ms\n", median(costs));
  return 0;
}
