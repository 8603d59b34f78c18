// Replays an S98 command stream into a fresh core on the reference renders' tick grid.
#include "tools/ym2608_native/native_render.h"

#include <cstdio>
#include <memory>

#include "chip/rhythm_files.h"
#include "dsp/board_mix.h"
#include "dsp/output_rate.h"
#include "dsp/saturate.h"
#include "song/command_stream.h"
#include "song/song.h"
#include "ym2608/pc98_clock.h"
#include "ym2608/ym2608_chip.h"

namespace native_render {

using namespace chip;
using namespace song;
using namespace ym2608;

namespace {

// Native samples in three ticks at the reset prescaler (3993600 / 72 / 100 per tick).
constexpr int64_t kSamplesPerThreeTicks = 1664;
// What a song start writes before the stream: FM channels 4 to 6 on.
constexpr uint32_t kFmChannelsRegister = 0x29;
constexpr uint8_t kFmChannelsAllOn = 0x9F;

// Renders count native frames and appends them to the three outputs, at most 1024 at a time so
// that the stack buffers have a fixed size. The caller keeps charges between calls, so the mix
// carries on across chunks and waits instead of starting afresh. A count of zero appends nothing.
void appendSamples(Ym2608Chip* chip, int count, dsp::BoardCharges* charges, NativeRender* out) {
  constexpr int kChunk = 1024;
  int32_t digital[2 * kChunk], ssg[kChunk];
  int16_t left[kChunk], right[kChunk];
  while (count > 0) {
    int run = count < kChunk ? count : kChunk;
    chip->generateNative(digital, ssg, run);
    dsp::boardMix(charges, digital, ssg, nullptr, run, left, right);
    for (int i = 0; i < 2 * run; ++i) out->fm.push_back(static_cast<int16_t>(digital[i]));
    for (int i = 0; i < run; ++i) {
      out->ssg.push_back(dsp::saturate16(ssg[i]));
      out->mix.push_back(left[i]);
      out->mix.push_back(right[i]);
    }
    count -= run;
  }
}

// Shifts the bytes out lowest first, so the file does not depend on the host's byte order: 0x1234
// in two bytes becomes 0x34, 0x12.
void putLe(std::FILE* file, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) std::fputc(static_cast<int>((value >> (8 * i)) & 0xFF), file);
}

}  // namespace

// A song that fails to load returns before out is touched; otherwise its old contents are
// replaced.
bool renderS98FileNative(const std::string& path, NativeRender* out, const char* rhythmFolder,
                         int32_t rhythmInstrumentAmount) {
  Song* song = loadSong(path.c_str(), kDefaultSongSettings);
  if (!song) return false;
  // The chip at the PC-98 clock with its sample memory and kit, driven at its native rate only.
  auto chip = std::make_unique<Ym2608Chip>();
  RhythmKit kit{};
  if (rhythmFolder) rhythmKitLoad(&kit, rhythmFolder);
  chip->init(kPc98ChipClockHz, dsp::kOutputRateHz, false, &kit);
  for (int instrument = 0; instrument < kRhythmInstruments; ++instrument)
    chip->setRhythmVolume(instrument, rhythmInstrumentAmount);
  dsp::SoundDevice* device = chip->device();
  device->reset(device);
  device->write(device, 0, kFmChannelsRegister, kFmChannelsAllOn);
  out->fm.clear();
  out->ssg.clear();
  out->mix.clear();
  int64_t ticks = 0, produced = 0;
  dsp::BoardCharges charges{};
  uint32_t offset = song->header.dataOffset;
  // Only waits produce samples, so writes between two waits all reach the device before the next
  // frame is rendered, and writes after the last wait are not heard. The stream is played once, up
  // to its end command.
  for (;;) {
    StreamCommand command = readStreamCommand(song->songImage, song->imageLength, offset);
    if (command.kind == StreamCommandKind::end) break;
    if (command.kind == StreamCommandKind::write) {
      // The high part of the address picks the register bank and the low byte the register: 0x129
      // goes to bank 1, register 0x29.
      device->write(device, command.address >> 8, command.address & 0xFF, static_cast<uint8_t>(command.data));
    } else {
      ticks += command.ticks;
      // Taken from the total ticks rather than from each wait, so that rounding never accumulates:
      // ticks 1, 2 and 3 end at samples 554, 1109 and 1664, giving runs of 554, 555 and 555.
      int64_t target = kSamplesPerThreeTicks * ticks / 3;
      appendSamples(chip.get(), static_cast<int>(target - produced), &charges, out);
      produced = target;
    }
    offset = command.next;
  }
  // The stream is read from the song's own image, so the song must outlive the loop.
  song->player.destroy(song);
  return true;
}

bool writeNativeWav(const std::string& path, const std::vector<int16_t>& samples, int channels,
                    uint32_t rateField) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  std::fwrite("RIFF", 1, 4, file);
  // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8 for
  // the data chunk's header make 36.
  putLe(file, 36 + dataBytes, 4);
  std::fwrite("WAVEfmt ", 1, 8, file);
  putLe(file, 16, 4);
  putLe(file, 1, 2);  // PCM
  putLe(file, static_cast<uint32_t>(channels), 2);
  putLe(file, rateField, 4);
  putLe(file, rateField * 2 * static_cast<uint32_t>(channels), 4);
  putLe(file, static_cast<uint32_t>(2 * channels), 2);
  putLe(file, 16, 2);
  std::fwrite("data", 1, 4, file);
  putLe(file, dataBytes, 4);
  for (int16_t sample : samples) putLe(file, static_cast<uint16_t>(sample), 2);
  // The stream's error flag stays set after a failed write, so one check covers them all. It must
  // come before fclose, which runs either way and can itself fail while flushing.
  bool ok = std::ferror(file) == 0;
  return std::fclose(file) == 0 && ok;
}

}  // namespace native_render
