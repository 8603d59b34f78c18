// Fuzz target: loadSong on arbitrary file bytes in any of the accepted forms. The first input
// byte picks the form the rest is given in: as the file itself, gzip-compressed, inside a
// gzip-compressed tar, or as an image stored zlib-compressed from its dataOffset on. Wrapping
// here lets the fuzzer reach what lies behind each form's check sums and headers directly. Bit 7
// of that byte turns on reading S98 versions 1 to 3.
//
// Checked for every song that loads: it is detached, its image is readable to its length, and
// its layout is one the loader may give (a version it reads, 1 to 64 devices, ticks above 0).
#include <cstdint>
#include <cstdlib>

#include "dsp/output_rate.h"
#include "fuzz_forms.h"
#include "scratch_file.h"
#include "song/song.h"
#include "song/song_info.h"

using namespace song;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool laterVersions = (data[0] & 0x80) != 0;
  const Bytes file = wrapInForm(FuzzForm((data[0] & 0x7F) % kFuzzForms), data + 1, size - 1);
  static const std::string path = scratchFolder() + "song.s98";
  if (!writeScratchFile(path, file.data(), file.size())) std::abort();

  Song* song = loadSong(path.c_str(), SongSettings{kDefaultSongEnding, laterVersions});
  if (song == nullptr) return 0;
  const S98Layout& layout = song->layout;
  if ((layout.version != 0 && !laterVersions) || layout.version > 3 || layout.deviceCount == 0 ||
      layout.deviceCount > kS98MaxDevices || song->tickClock.numerator == 0 ||
      song->tickClock.denominator == 0 || measureSongLength(song) < 0) {
    std::abort();
  }
  if (song->player.self != song || song->songImage == nullptr || song->cursor != nullptr ||
      song->timeMs != 0 || song->framesOwed != 0) {
    std::abort();
  }
  // Reading every byte lets the address checker prove the image block is as long as it says.
  static volatile unsigned checksum;
  for (uint32_t i = 0; i < song->imageLength; ++i) checksum = checksum + song->songImage[i];
  if (song->player.position(song) != 0 || song->player.sampleRate(song) != dsp::kOutputRateHz) {
    std::abort();
  }
  song->player.destroy(song);
  return 0;
}
