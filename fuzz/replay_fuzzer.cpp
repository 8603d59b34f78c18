// Fuzz target: a song loaded from arbitrary file bytes, started, then driven by a fuzzed script
// of render sizes, seek targets, starts and stops (replay_ops.h), against the real emulator,
// initialised once as the module does.
//
// Checked: every render block is exactly as long as asked (it lives in a block of exactly that
// size), songs never report a negative time, and the rate and priority never change. Endless
// songs and songs that end after a few passes, with and without a fade, are both driven. Every
// S98 version is read: the setting changes nothing else for a version 0 file.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "chip/sound_chip.h"
#include "chip_with_kit.h"
#include "dsp/output_rate.h"
#include "replay_ops.h"
#include "scratch_file.h"
#include "song/sequencer.h"
#include "song/song.h"

using namespace chip;
using namespace song;

namespace {
// Audio per input is bounded so that every input stays quick; renders beyond it are cut short.
constexpr int32_t kFramesPerInput = dsp::kOutputRateHz * 3 / 10;

uint32_t le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void render(Song* song, int32_t count, int32_t* framesLeft) {
  if (count > *framesLeft) count = *framesLeft;
  *framesLeft -= count;
  std::unique_ptr<int16_t[]> block(new int16_t[size_t(count) * 2]);
  song->player.render(song, block.get(), count);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  initialiseChipWithRhythmKit();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t operations = data[0] % kReplayMaxOperations;
  const size_t script = 1 + operations * kReplayRecordBytes;
  if (size < script) return 0;
  static const std::string path = scratchFolder() + "replay.s98";
  if (!writeScratchFile(path, data + script, size - script)) std::abort();
  const SongSettings settings = {{(data[0] / kReplayMaxOperations) % 4, data[0] / 128}, true};
  Song* song = loadSong(path.c_str(), settings);
  if (song == nullptr) return 0;

  int32_t framesLeft = kFramesPerInput;
  static int32_t accumulator[2 * kMixAccumulatorFrames];
  setSongOutput(song, soundChipMaker(), accumulator);
  song->player.start(song);
  for (size_t i = 0; i < operations; ++i) {
    const uint8_t* record = data + 1 + i * kReplayRecordBytes;
    const uint32_t argument = le32(record + 1);
    switch (record[0] % kReplayOps) {
      case kRenderAny: render(song, int32_t(argument % 176401), &framesLeft); break;
      case kRenderShort: render(song, int32_t(argument % 2000), &framesLeft); break;
      case kSeekAny: song->player.seek(song, int32_t(argument)); break;
      case kSeekNear: song->player.seek(song, int32_t(argument % 70000)); break;
      case kStart: song->player.start(song); break;
      case kStop: song->player.stop(song); break;
    }
    if (song->player.position(song) < 0 || song->player.sampleRate(song) != dsp::kOutputRateHz ||
        song->player.priorityIndex(song) != 3) {
      std::abort();
    }
  }
  song->player.stop(song);
  song->player.destroy(song);
  return 0;
}
