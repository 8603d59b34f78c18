// Native-rate renders of a file's first device (see the header).
#include "tools/chip_native/chip_native.h"

#include "song/command_stream.h"
#include "song/dcsg_variant.h"
#include "song/s98_devices.h"
#include "song/song.h"
#include "tools/chip_native/native_chips.h"

namespace chip_native {

namespace {

// Appends to what earlier waits rendered. The write pointer is taken only after the resize, which
// may move the buffer; zero frames leave the samples as they were.
void renderFrames(const NativeChip& chip, int channels, uint64_t frames, ChipNativeRender* out) {
  const size_t at = out->samples.size();
  out->samples.resize(at + frames * size_t(channels));
  chip.render(chip.chip, channels, out->samples.data() + at, int(frames));
}

}  // namespace

bool renderFirstDevice(const std::string& path, ChipNativeRender* out, std::string* error) {
  const song::SongSettings settings = {song::kDefaultSongEnding, true};
  song::Song* song = song::loadSong(path.c_str(), settings);
  if (!song) {
    *error = "cannot load S98 file " + path;
    return false;
  }
  song::DevicePlan plan = song::planDevice(song->layout.devices[0]);
  // A DCSG's version comes from the song's system tag, as a song's start sets it.
  if (plan.role == song::DeviceRole::dcsg) plan.variant = uint8_t(song::dcsgVariantOfSong(*song).variant);
  // Looked up only once the variant is set, since make hands the plan's variant to the DCSG it
  // builds.
  const NativeChipKind* kind = nativeChipKind(plan);
  NativeChip chip{};
  if (!kind || !kind->make(plan, &chip)) {
    *error = std::string("the first device of ") + path + " is " + song::s98DeviceName(song->layout.devices[0].type) +
             (plan.role == song::DeviceRole::skipped ? ", which is not played" : ", which chip-native does not render");
    // The message above reads the song's layout, so the song is released only after it is built.
    song->player.destroy(song);
    return false;
  }
  dsp::SoundDevice* device = chip.device;
  song::ChipWrite startWrites[song::kMostStartWrites];
  for (int i = 0, count = song::deviceStartWrites(plan, startWrites); i < count; ++i)
    device->write(device, startWrites[i].address >> 8, startWrites[i].address & 0xFF, uint8_t(startWrites[i].data));
  // Read once, after the start writes, and held for the whole render.
  const dsp::NativeRate rate = device->nativeRate(device);
  // Native samples a tick: clock x numerator / (divider x denominator), summed exactly.
  const uint64_t perTickNumerator = uint64_t(rate.clock) * song->layout.tickNumerator;
  const uint64_t perTickDenominator = uint64_t(rate.divider) * song->layout.tickDenominator;
  out->samples.clear();
  out->channels = kind->channels;
  out->rateField = rate.clock / rate.divider;
  uint64_t ticks = 0, produced = 0;
  // Only an end command leaves this loop; samples come only from waits, so writes after the last
  // wait are not heard.
  for (uint32_t offset = song->header.dataOffset;;) {
    const song::StreamCommand command =
        song::readStreamCommand(song->songImage, song->imageLength, offset, song->layout.deviceCount);
    if (command.kind == song::StreamCommandKind::end) break;
    if (command.kind == song::StreamCommandKind::write) {
      if (command.device == 0 && song::deviceTakesWrite(plan.role, command.address, command.data))
        device->write(device, command.address >> 8, command.address & 0xFF, uint8_t(command.data));
    } else {
      ticks += uint64_t(command.ticks);
      // Taken from the running tick total, so rounding never accumulates. At clock 3993600,
      // divider 72 and a 10/1000 s tick, a tick is 554.67 samples: targets 554, 1109 and 1664 give
      // runs of 554, 555 and 555.
      const uint64_t target = ticks * perTickNumerator / perTickDenominator;
      renderFrames(chip, kind->channels, target - produced, out);
      produced = target;
    }
    offset = command.next;
  }
  // The device pointer came with this chip, so it must not be used from here on.
  chip.destroy(chip.chip);
  song->player.destroy(song);
  return true;
}

}  // namespace chip_native
