// The player's fixture songs. The registers set up channel 1 of the FM section with one carrier
// (algorithm 7, operator 1 at full level, fast attack, no decay) and tone A of the SSG.
#include "fixture_songs.h"

#include <cstdio>

namespace {

S98Writer& withNotes(S98Writer& song) {
  song.write(0xB0, 0x07)  // channel 1: algorithm 7, no feedback
      .write(0xB4, 0xC0)  // both outputs
      .write(0x30, 0x01)  // operator 1: multiple 1
      .write(0x40, 0x00)  // operator 1: full level
      .write(0x44, 0x7F)  // operators 2 to 4 silent
      .write(0x48, 0x7F)
      .write(0x4C, 0x7F)
      .write(0x50, 0x1F)  // fastest attack
      .write(0x60, 0x00)  // no decay
      .write(0x70, 0x00)
      .write(0x80, 0x0F)  // sustain at full level, fastest release
      .write(0xA4, 0x22)  // block 4, F-number 0x269
      .write(0xA0, 0x69)
      .write(0x28, 0xF0)  // key on, all operators of channel 1
      .write(0x00, 0xFE)  // SSG tone A period
      .write(0x01, 0x00)
      .write(0x07, 0x3E)   // tone A only
      .write(0x08, 0x0C);  // tone A level
  return song;
}

}  // namespace

Bytes toneSong(const std::string& title, uint32_t ticks, bool loops) {
  S98Writer song;
  song.title(title);
  if (loops) song.markLoop();
  withNotes(song).wait(ticks).end();
  return song.image();
}

Bytes lateToneSong(uint32_t silentTicks, uint32_t toneTicks) {
  S98Writer song;
  song.wait(silentTicks);
  withNotes(song).wait(toneTicks).end();
  return song.image();
}

Bytes emptySong(bool loops) {
  S98Writer song;
  if (loops) song.markLoop();
  return song.end().image();
}

bool writeComparisonFixtures(const std::string& folder) {
  const Bytes image = toneSong("Ombrix comparison tone", 150, true);
  const struct {
    S98Form form;
    const char* name;
  } forms[] = {{S98Form::plain, "plain"},
               {S98Form::gzip, "gzip"},
               {S98Form::tarGzip, "tar-gz"},
               {S98Form::zlibImage, "zlib-image"}};
  for (const auto& entry : forms) {
    const Bytes bytes = inForm(image, entry.form);
    const std::string path = folder + "/tone-" + entry.name + ".s98";
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (std::fclose(file) != 0 || !written) return false;
  }
  return true;
}
