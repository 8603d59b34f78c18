// The player's fixture songs. The registers set up channel 1 of the FM section with one carrier
// (algorithm 7, operator 1 at full level, fast attack, no decay) and tone A of the SSG.
#include "fixture_songs.h"

#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <utility>
#include <iterator>

#include "support/s98_later.h"

namespace {

// FM channel 1 as one carrier, operator 1 at totalLevel (0: full level).
S98Writer& withCarrier(S98Writer& song, uint8_t totalLevel) {
  return song.write(0xB0, 0x07)  // channel 1: algorithm 7, no feedback
      .write(0xB4, 0xC0)         // both outputs
      .write(0x30, 0x01)         // operator 1: multiple 1
      .write(0x40, totalLevel)
      .write(0x44, 0x7F)  // operators 2 to 4 silent
      .write(0x48, 0x7F)
      .write(0x4C, 0x7F)
      .write(0x50, 0x1F)  // fastest attack
      .write(0x60, 0x00)  // no decay
      .write(0x70, 0x00)
      .write(0x80, 0x0F);  // sustain at full level, fastest release
}

S98Writer& withNotes(S98Writer& song) {
  withCarrier(song, 0)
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

Bytes sineSong(const std::string& title, uint32_t ticks, uint8_t totalLevel) {
  S98Writer song;
  withCarrier(song.title(title), totalLevel)
      // Block 5, F-number 1178: 1178 x 2^4 x (7987200 / 144) / 2^20 = 997.0 Hz.
      .write(0xA4, 0x2C)
      .write(0xA0, 0x9A)
      .write(0x28, 0xF0)
      .wait(ticks)
      .end();
  return song.image();
}

Bytes emptySong(bool loops) {
  S98Writer song;
  if (loops) song.markLoop();
  return song.end().image();
}

std::vector<LaterRewrite> laterRewrites(const Bytes& version0Image) {
  LaterLayout v1;
  v1.version = 1;
  LaterLayout tagged;
  tagged.hasTags = true;
  tagged.utf8Tags = true;
  tagged.tags = "title=Comparison\nartist=Ombrix\ngame=Tests\n";
  LaterLayout halfTicks;
  halfTicks.tickNumerator = 5;
  halfTicks.waitFactor = 2;
  return {{"as-v1", rewriteAsLater(version0Image, v1)},
          {"as-v3-tagged", rewriteAsLater(version0Image, tagged)},
          {"as-v3-half-ticks", rewriteAsLater(version0Image, halfTicks)}};
}

namespace {

constexpr uint32_t kOpnType = 2, kPsgType = 15;

// The tone song's notes, each write sent to the device that `deviceOf` names for its address.
template <typename DeviceOf>
Bytes notesOnDevices(DeviceOf deviceOf, const LaterLayout& layout) {
  S98Writer notes;
  withNotes(notes).wait(100).end();
  S98Writer song;
  const Bytes plain = notes.image();
  for (uint32_t at = notes.dataOffset(); at + 3 <= plain.size() && plain[at] == 0x00; at += 3) {
    song.writeTo(deviceOf(plain[at + 1]), plain[at + 1], plain[at + 2]);
  }
  return rewriteAsLater(song.wait(100).end().image(), layout);
}

bool writeBytes(const std::string& path, const Bytes& bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

}  // namespace

Bytes twoOpnaSong() {
  LaterLayout layout;
  layout.devices = {{kOpnaType, kPc98OpnaClock, 0}, {kOpnaType, kPc98OpnaClock, 0}};
  return notesOnDevices([](uint32_t address) { return address < 0x10 ? 1u : 0u; }, layout);
}

Bytes opnAndPsgSong() {
  LaterLayout layout;
  layout.devices = {{kOpnType, 3993600, 0}, {kPsgType, 1996800, 0x02}};
  return notesOnDevices([](uint32_t address) { return address < 0x10 ? 1u : 0u; }, layout);
}

namespace {

using Writes = std::initializer_list<std::pair<uint8_t, uint8_t>>;

void writeAll(S98Writer& song, uint32_t device, Writes writes) {
  for (const auto& w : writes) song.writeTo(device, w.first, w.second);
}

// FM channel 1 of the OPN family as one carrier at `fnumber`, block 4, keyed on.
void opnTone(S98Writer& song, uint32_t device, uint16_t fnumber) {
  writeAll(song, device, {{0xB0, 0x07}, {0xB4, 0xC0}, {0x30, 0x01}, {0x40, 0x00}, {0x44, 0x7F},
                          {0x48, 0x7F}, {0x4C, 0x7F}, {0x50, 0x1F}, {0x60, 0x00}, {0x70, 0x00},
                          {0x80, 0x0F}, {0xA4, uint8_t(0x20 | fnumber >> 8)}, {0xA0, uint8_t(fnumber)},
                          {0x28, 0xF0}});
}

// SSG tone A at `period`, level 12.
void ssgTone(S98Writer& song, uint32_t device, uint16_t period) {
  writeAll(song, device, {{0x00, uint8_t(period)}, {0x01, uint8_t(period >> 8)}, {0x07, 0x3E}, {0x08, 0x0C}});
}

}  // namespace

Bytes everyDeviceSong(int silenced) {
  constexpr uint32_t kNtsc = 3579545;
  LaterLayout layout;
  layout.devices = {{1, kNtsc, 0},       {2, 3993600, 0}, {3, 7670453, 0}, {kOpnaType, kPc98OpnaClock, 0},
                    {5, 4000000, 0},     {6, kNtsc, 0},   {7, kNtsc, 0},   {8, kNtsc, 0},
                    {9, 4 * kNtsc, 0},   {15, kNtsc / 2, 0x02}, {16, kNtsc, 0x01}};
  if (silenced >= 0 && size_t(silenced) < layout.devices.size()) layout.devices[size_t(silenced)].type = 0;
  S98Writer song;
  ssgTone(song, 0, 0x180);
  opnTone(song, 1, 0x269);
  opnTone(song, 2, 0x2A0);
  opnTone(song, 3, 0x300);
  ssgTone(song, 3, 0x140);
  // OPM channel 1: algorithm 7 on both sides, one carrier, key code 0x4A (A4).
  writeAll(song, 4, {{0x20, 0xC7}, {0x40, 0x01}, {0x60, 0x00}, {0x68, 0x7F}, {0x70, 0x7F}, {0x78, 0x7F},
                     {0x80, 0x1F}, {0xA0, 0x00}, {0xC0, 0x00}, {0xE0, 0x0F}, {0x28, 0x4A}, {0x30, 0x00},
                     {0x08, 0x78}});
  // OPLL channel 1: the user instrument as one sine carrier at the loudest volume.
  writeAll(song, 5, {{0x00, 0x21}, {0x01, 0x21}, {0x02, 0x3F}, {0x03, 0x00}, {0x04, 0xF0}, {0x05, 0xF0},
                     {0x06, 0x00}, {0x07, 0x00}, {0x30, 0x00}, {0x10, 0x80}, {0x20, 0x18}});
  // The OPL family's channel 1 the same way, each at its own F-number.
  for (uint32_t device : {6u, 7u, 8u}) {
    writeAll(song, device, {{0x20, 0x21}, {0x23, 0x21}, {0x40, 0x3F}, {0x43, 0x00}, {0x60, 0xF0},
                            {0x63, 0xF0}, {0x80, 0x00}, {0x83, 0x00}, {0xC0, 0x30},
                            {0xA0, uint8_t(0x80 + 0x20 * (device - 6))}, {0xB0, 0x31}});
  }
  ssgTone(song, 9, 0x100);
  // DCSG tone 1 at period 254, attenuation 0.
  writeAll(song, 10, {{0x00, 0x8E}, {0x00, 0x0F}, {0x00, 0x90}});
  return rewriteAsLater(song.wait(100).end().image(), layout);
}

bool writeComparisonFixtures(const std::string& folder, const std::string& demoSong) {
  const Bytes image = toneSong("Ombrix comparison tone", 150, true);
  const struct {
    S98Form form;
    const char* name;
  } forms[] = {{S98Form::plain, "plain"},
               {S98Form::gzip, "gzip"},
               {S98Form::tarGzip, "tar-gz"},
               {S98Form::zlibImage, "zlib-image"}};
  for (const auto& entry : forms) {
    if (!writeBytes(folder + "/tone-" + entry.name + ".s98", inForm(image, entry.form))) return false;
  }
  for (const LaterRewrite& rewrite : laterRewrites(image)) {
    if (!writeBytes(folder + "/tone-" + rewrite.suffix + ".s98", rewrite.image)) return false;
  }
  if (!writeBytes(folder + "/devices-two-opna.s98", twoOpnaSong()) ||
      !writeBytes(folder + "/devices-opn-psg.s98", opnAndPsgSong()) ||
      !writeBytes(folder + "/devices-every-type.s98", everyDeviceSong())) {
    return false;
  }
  if (demoSong.empty()) return true;
  std::ifstream demo(demoSong, std::ios::binary);
  if (!demo.is_open()) return false;
  const Bytes demoImage{std::istreambuf_iterator<char>(demo), std::istreambuf_iterator<char>()};
  if (demo.bad() || demoImage.size() < 28) return false;
  for (const LaterRewrite& rewrite : laterRewrites(demoImage)) {
    if (!writeBytes(folder + "/demo-" + rewrite.suffix + ".s98", rewrite.image)) return false;
  }
  return true;
}
