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

constexpr uint32_t kOpn2Type = 3, kOpmType = 5;
constexpr uint32_t kOpmClock = 4000000, kOpn2Clock = 7670453;
constexpr int kBarTicks = 192;  // four beats of 48 ticks (10 ms each)
constexpr int kBars = 2;
constexpr int kOpmChannelsWithTheOpna = 4;

// An OPM patch: connection and feedback, then per operator (M1, C1, M2, C2) DT1/MUL, TL, KS/AR,
// AMS-EN/D1R, DT2/D2R, D1L/RR.
struct OpmPatch {
  uint8_t connection;
  uint8_t sensitivity;  // PMS, AMS
  uint8_t op[4][6];
};
// Bass, two chord voices, a bell lead, three pads and the hi-hat's noise.
const OpmPatch kOpmPatches[8] = {
    {0x3A, 0x00, {{0x01, 30, 0x1F, 0x0A, 0x05, 0x28}, {0x00, 34, 0x1F, 0x0C, 0x05, 0x28}, {0x02, 40, 0x1F, 0x08, 0x03, 0x28}, {0x01, 4, 0x1F, 0x06, 0x04, 0x29}}},
    {0x24, 0x00, {{0x32, 28, 0x1A, 0x04, 0x02, 0x37}, {0x01, 10, 0x18, 0x05, 0x02, 0x36}, {0x71, 32, 0x1A, 0x04, 0x02, 0x37}, {0x01, 12, 0x18, 0x05, 0x02, 0x36}}},
    {0x24, 0x00, {{0x32, 28, 0x1A, 0x04, 0x02, 0x37}, {0x01, 10, 0x18, 0x05, 0x02, 0x36}, {0x71, 32, 0x1A, 0x04, 0x02, 0x37}, {0x01, 12, 0x18, 0x05, 0x02, 0x36}}},
    {0x2D, 0x31, {{0x07, 36, 0x1F, 0x8C, 0x45, 0x4A}, {0x01, 8, 0x1F, 0x88, 0x04, 0x48}, {0x03, 30, 0x1F, 0x8A, 0x85, 0x4A}, {0x02, 10, 0x1F, 0x88, 0x04, 0x48}}},
    {0x3F, 0x10, {{0x01, 36, 0x10, 0x02, 0x01, 0x15}, {0x02, 38, 0x10, 0x02, 0x01, 0x15}, {0x04, 40, 0x10, 0x02, 0x01, 0x15}, {0x08, 42, 0x10, 0x02, 0x01, 0x15}}},
    {0x3F, 0x10, {{0x11, 36, 0x10, 0x02, 0x01, 0x15}, {0x12, 38, 0x10, 0x02, 0x01, 0x15}, {0x14, 40, 0x10, 0x02, 0x01, 0x15}, {0x18, 42, 0x10, 0x02, 0x01, 0x15}}},
    {0x3F, 0x10, {{0x61, 36, 0x10, 0x02, 0x01, 0x15}, {0x62, 38, 0x10, 0x02, 0x01, 0x15}, {0x64, 40, 0x10, 0x02, 0x01, 0x15}, {0x68, 42, 0x10, 0x02, 0x01, 0x15}}},
    {0x07, 0x00, {{0x01, 127, 0x1F, 0x00, 0x00, 0x0F}, {0x01, 127, 0x1F, 0x00, 0x00, 0x0F}, {0x01, 127, 0x1F, 0x00, 0x00, 0x0F}, {0x01, 0, 0x1F, 0x14, 0x00, 0x0C}}},
};
// Key codes (octave << 4 | note code) of the bar's eight steps, by channel.
const uint8_t kOpmKeyCodes[8][8] = {
    {0x2A, 0x2A, 0x2E, 0x2A, 0x28, 0x28, 0x25, 0x28}, {0x41, 0x41, 0x44, 0x41, 0x40, 0x40, 0x3D, 0x40},
    {0x44, 0x44, 0x48, 0x44, 0x42, 0x42, 0x41, 0x42}, {0x5A, 0x5E, 0x61, 0x5E, 0x5A, 0x58, 0x55, 0x58},
    {0x4A, 0x4A, 0x4A, 0x4A, 0x48, 0x48, 0x48, 0x48}, {0x51, 0x51, 0x51, 0x51, 0x50, 0x50, 0x50, 0x50},
    {0x54, 0x54, 0x54, 0x54, 0x52, 0x52, 0x52, 0x52}, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
};

void writeOpmPatch(S98Writer& song, uint32_t device, uint32_t channel, const OpmPatch& patch) {
  for (uint32_t group = 0; group < 4; ++group) {
    const uint32_t slot = channel + 8 * group;
    for (uint32_t field = 0; field < 6; ++field) song.writeTo(device, 0x40 + 0x20 * field + slot, patch.op[group][field]);
  }
  song.writeTo(device, 0x20 + channel, uint8_t(0xC0 | patch.connection));
  song.writeTo(device, 0x38 + channel, patch.sensitivity);
}

// The OPM's bars on `channels` channels of `device`: a step every 24 ticks, released 4 ticks
// before the next; the hi-hat (channel 8, noise) on every step.
void writeOpmBars(S98Writer& song, uint32_t device, uint32_t channels) {
  song.writeTo(device, 0x01, 0x02).writeTo(device, 0x14, 0x30).writeTo(device, 0x01, 0x00);
  song.writeTo(device, 0x18, 0xC4).writeTo(device, 0x19, 0x18).writeTo(device, 0x19, 0x98).writeTo(device, 0x1B, 0x02);
  if (channels == 8) song.writeTo(device, 0x0F, 0x98);
  for (uint32_t channel = 0; channel < channels; ++channel) writeOpmPatch(song, device, channel, kOpmPatches[channel]);
  song.markLoop();
  for (int bar = 0; bar < kBars; ++bar) {
    for (int step = 0; step < 8; ++step) {
      for (uint32_t channel = 0; channel < channels; ++channel) {
        song.writeTo(device, 0x28 + channel, uint8_t(kOpmKeyCodes[channel][step] + (bar & 1 ? 0x10 * (channel == 3) : 0)));
        song.writeTo(device, 0x30 + channel, uint8_t(4 * (step * 7 + channel)));
        song.writeTo(device, 0x08, uint8_t(0x78 | channel));
      }
      song.wait(20);
      for (uint32_t channel = 0; channel < channels; ++channel) song.writeTo(device, 0x08, uint8_t(channel));
      song.wait(4);
    }
  }
}

// An OPN patch on channel c: algorithm and feedback, then per operator slot (+0, +4, +8, +C)
// DT/MUL, TL, KS/AR, AM/DR, SR, SL/RR and SSG-EG.
struct OpnPatch {
  uint8_t algorithm;
  uint8_t op[4][7];
};
const OpnPatch kOpn2Patches[6] = {
    {0x3A, {{0x01, 30, 0x1F, 0x0A, 0x05, 0x28, 0}, {0x02, 40, 0x1F, 0x08, 0x03, 0x28, 0}, {0x00, 34, 0x1F, 0x0C, 0x05, 0x28, 0}, {0x01, 4, 0x1F, 0x06, 0x04, 0x29, 0}}},
    {0x24, {{0x32, 28, 0x1A, 0x04, 0x02, 0x37, 0}, {0x71, 32, 0x1A, 0x04, 0x02, 0x37, 0}, {0x01, 10, 0x18, 0x05, 0x02, 0x36, 0}, {0x01, 12, 0x18, 0x05, 0x02, 0x36, 0}}},
    {0x2D, {{0x07, 36, 0x1F, 0x8C, 0x05, 0x4A, 0}, {0x03, 30, 0x1F, 0x8A, 0x05, 0x4A, 0}, {0x01, 8, 0x1F, 0x88, 0x04, 0x48, 0}, {0x02, 10, 0x1F, 0x88, 0x04, 0x48, 0}}},
    {0x3F, {{0x01, 36, 0x10, 0x02, 0x01, 0x15, 0}, {0x04, 40, 0x10, 0x02, 0x01, 0x15, 0}, {0x02, 38, 0x10, 0x02, 0x01, 0x15, 0}, {0x08, 42, 0x10, 0x02, 0x01, 0x15, 0}}},
    {0x05, {{0x01, 20, 0x1F, 0x0C, 0x0C, 0x1F, 0x0A}, {0x02, 24, 0x1F, 0x0C, 0x0C, 0x1F, 0x0E}, {0x01, 22, 0x1F, 0x0C, 0x0C, 0x1F, 0x0A}, {0x01, 8, 0x1F, 0x0C, 0x0C, 0x1F, 0x0C}}},
    {0x07, {{0x01, 12, 0x1F, 0x00, 0x00, 0x0F, 0}, {0x01, 127, 0x1F, 0x00, 0x00, 0x0F, 0}, {0x01, 127, 0x1F, 0x00, 0x00, 0x0F, 0}, {0x01, 127, 0x1F, 0x00, 0x00, 0x0F, 0}}},
};
// Block and F-number (block << 11 | F-number) of the bar's eight steps, by channel.
const uint16_t kOpn2Notes[6][8] = {
    {0x1269, 0x1269, 0x12D1, 0x1269, 0x1244, 0x1244, 0x1202, 0x1244}, {0x1A69, 0x1A69, 0x1AD1, 0x1A69, 0x1A44, 0x1A44, 0x1A02, 0x1A44},
    {0x2269, 0x228F, 0x22D1, 0x228F, 0x2269, 0x2244, 0x2202, 0x2244}, {0x1A44, 0x1A44, 0x1A44, 0x1A44, 0x1A02, 0x1A02, 0x1A02, 0x1A02},
    {0x1269, 0x1269, 0x1269, 0x1269, 0x1244, 0x1244, 0x1244, 0x1244}, {0x2269, 0x2269, 0x2269, 0x2269, 0x2269, 0x2269, 0x2269, 0x2269},
};

void writeOpn2Patch(S98Writer& song, uint32_t channel, const OpnPatch& patch) {
  const uint32_t base = (channel >= 3 ? 0x100u : 0u) + channel % 3;
  for (uint32_t slot = 0; slot < 4; ++slot) {
    for (uint32_t field = 0; field < 7; ++field) song.writeTo(0, base + 0x30 + 0x10 * field + 4 * slot, patch.op[slot][field]);
  }
  song.writeTo(0, base + 0xB0, patch.algorithm).writeTo(0, base + 0xB4, uint8_t(0xC0 | (channel == 2 ? 0x33 : 0)));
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

Bytes opmSong() {
  S98Writer song;
  writeOpmBars(song, 0, 8);
  LaterLayout layout;
  layout.devices = {{kOpmType, kOpmClock, 0}};
  layout.hasTags = true;
  layout.tags = "title=OPM bars\nsystem=X68000\n";
  return rewriteAsLater(song.end().image(), layout);
}

Bytes opn2Song() {
  S98Writer song;
  song.writeTo(0, 0x22, 0x0B).writeTo(0, 0x27, 0x00).writeTo(0, 0x2B, 0x00);
  for (uint32_t channel = 0; channel < 5; ++channel) writeOpn2Patch(song, channel, kOpn2Patches[channel]);
  song.markLoop();
  for (int bar = 0; bar < kBars; ++bar) {
    for (int step = 0; step < 8; ++step) {
      for (uint32_t channel = 0; channel < 5; ++channel) {
        const uint32_t base = (channel >= 3 ? 0x100u : 0u) + channel % 3;
        const uint16_t note = kOpn2Notes[channel][step];
        song.writeTo(0, base + 0xA4, uint8_t(note >> 8)).writeTo(0, base + 0xA0, uint8_t(note & 0xFF));
        song.writeTo(0, 0x28, uint8_t(0xF0 | (channel < 3 ? channel : channel + 1)));
      }
      // The DAC on channel 6: a square of 6 ticks a period for the first half of the step.
      song.writeTo(0, 0x2B, 0x80);
      for (int tick = 0; tick < 12; ++tick) song.writeTo(0, 0x2A, tick % 6 < 3 ? 0xB0 : 0x50).wait(1);
      song.writeTo(0, 0x2B, 0x00).wait(8);
      for (uint32_t channel = 0; channel < 5; ++channel) song.writeTo(0, 0x28, uint8_t(channel < 3 ? channel : channel + 1));
      song.wait(4);
    }
  }
  LaterLayout layout;
  layout.devices = {{kOpn2Type, kOpn2Clock, 0}};
  return rewriteAsLater(song.end().image(), layout);
}

Bytes opnaAndOpmSong() {
  S98Writer song;
  withNotes(song);
  writeOpmBars(song, 1, kOpmChannelsWithTheOpna);
  LaterLayout layout;
  layout.devices = {{kOpnaType, kPc98OpnaClock, 0}, {kOpmType, kOpmClock, 0}};
  return rewriteAsLater(song.end().image(), layout);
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
      !writeBytes(folder + "/devices-every-type.s98", everyDeviceSong()) ||
      !writeBytes(folder + "/devices-opm.s98", opmSong()) || !writeBytes(folder + "/devices-opn2.s98", opn2Song()) ||
      !writeBytes(folder + "/devices-opna-opm.s98", opnaAndOpmSong())) {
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
