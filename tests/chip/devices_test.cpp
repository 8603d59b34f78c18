// Files with other devices than one PC-98 OPNA, replayed into the real SoundChip and the chips it
// makes: OPN and PSG entries play the part of the chip they have, an AY-3-8910 with its own
// levels, a DCSG, an OPN2, an OPM, an OPLL and the OPL family on chips of their own at the levels
// of the SSG and the YM2608's FM (one full carrier as loud on every FM chip), several devices are
// mixed, other clocks change pitch, the mono devices' panning bits mute sides, and devices that
// are not emulated are skipped while the rest plays, as are those past the most that play.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <tuple>
#include <vector>

#include "chip/sound_chip.h"
#include "song/sequencer.h"
#include "song/song.h"
#include "support/mix_accumulator.h"
#include "support/s98_later.h"
#include "support/s98_writer.h"
#include "support/sound_chip_calls.h"
#include "ym2608/sine_voice.h"

using namespace chip;
using namespace song;

namespace {

using Samples = std::vector<int16_t>;
using DeviceWrites = std::function<void(S98Writer&, uint32_t device)>;

constexpr uint32_t kPsgYm2149 = 1, kOpn = 2, kOpn2 = 3, kOpm = 5, kPsgAy = 15, kDcsg = 16;
// A device type no entry defines.
constexpr uint32_t kUnknownType = 99;
constexpr uint32_t kDcsgClock = 3579545, kOpmClock = 4000000, kOpn2Clock = 7670453;
constexpr int32_t kFrames = 22050;

// FM channel 1: a sine at F-number `fnumber`, block 4.
DeviceWrites fmTone(uint16_t fnumber) {
  return [fnumber](S98Writer& writer, uint32_t device) {
    writeSineVoice([&](uint32_t a, uint32_t d) { writer.writeTo(device, a, uint8_t(d)); }, 0,
                   fnumber, 4);
    writer.writeTo(device, 0x28, keyAllOperators(0, true));
  };
}

// SSG channel A: a square of period `period` at fixed volume `volume`.
DeviceWrites ssgTone(uint16_t period, uint8_t volume = 15) {
  return [period, volume](S98Writer& writer, uint32_t device) {
    writer.writeTo(device, 0x00, uint8_t(period & 0xFF)).writeTo(device, 0x01, uint8_t(period >> 8));
    writer.writeTo(device, 0x07, 0x3E).writeTo(device, 0x08, volume);
  };
}

// DCSG tone 1: period `period` at attenuation 0, the byte pairs of its write port.
DeviceWrites dcsgTone(uint16_t period) {
  return [period](S98Writer& writer, uint32_t device) {
    writer.writeTo(device, 0, uint8_t(0x80 | (period & 0x0F))).writeTo(device, 0, uint8_t(period >> 4 & 0x3F));
    writer.writeTo(device, 0, 0x90);
  };
}

// OPLL channel 1: the user instrument as one sine carrier (its modulator silent) at the loudest
// volume, F-number 0x80, block 4.
DeviceWrites opllTone() {
  return [](S98Writer& writer, uint32_t device) {
    const uint8_t writes[][2] = {{0x00, 0x21}, {0x01, 0x21}, {0x02, 0x3F}, {0x03, 0x00}, {0x04, 0xF0},
                                 {0x05, 0xF0}, {0x06, 0x00}, {0x07, 0x00}, {0x30, 0x00}, {0x10, 0x80},
                                 {0x20, 0x18}};
    for (const auto& w : writes) writer.writeTo(device, w[0], w[1]);
  };
}

// OPL channel 1 the same way: one sine carrier, F-number 0x80, block 4, on both OPL3 outputs.
DeviceWrites oplTone() {
  return [](S98Writer& writer, uint32_t device) {
    const uint8_t writes[][2] = {{0x20, 0x21}, {0x23, 0x21}, {0x40, 0x3F}, {0x43, 0x00}, {0x60, 0xF0},
                                 {0x63, 0xF0}, {0x80, 0x00}, {0x83, 0x00}, {0xC0, 0x30}, {0xA0, 0x80},
                                 {0xB0, 0x31}};
    for (const auto& w : writes) writer.writeTo(device, w[0], w[1]);
  };
}

// OPM channel `channel`: a sine (op1, M1, of connection 7 at TL `totalLevel`) at key code
// `keyCode`, on the sides of `sides` (bit 7 right, bit 6 left).
DeviceWrites opmTone(uint8_t keyCode, uint32_t channel = 0, uint8_t sides = 0xC0, uint8_t totalLevel = 0) {
  return [=](S98Writer& writer, uint32_t device) {
    for (uint32_t slot = channel; slot < 32; slot += 8) {
      writer.writeTo(device, 0x40 + slot, 0x01).writeTo(device, 0x60 + slot, slot < 8 ? totalLevel : 0x7F);
      writer.writeTo(device, 0x80 + slot, 0x1F).writeTo(device, 0xE0 + slot, 0x0F);
    }
    writer.writeTo(device, 0x20 + channel, uint8_t(sides | 0x07)).writeTo(device, 0x28 + channel, keyCode);
    writer.writeTo(device, 0x08, uint8_t(0x78 | channel));
  };
}

// What an OPN or PSG lacks: the rhythm section, the second bank, channels 4 to 6, the LFO.
DeviceWrites opnaOnly() {
  return [](S98Writer& writer, uint32_t device) {
    writer.writeTo(device, 0x11, 0x3F).writeTo(device, 0x18, 0xDF).writeTo(device, 0x10, 0x01);
    writeSineVoice([&](uint32_t a, uint32_t d) { writer.writeTo(device, a, uint8_t(d)); }, 3, 700, 4);
    writer.writeTo(device, 0x28, keyAllOperators(3, true));
    writer.writeTo(device, 0x22, 0x0F).writeTo(device, 0x29, 0x9F);
  };
}

// A song of device writes, each sent to its device, then half a second of waiting.
Bytes song(const std::vector<std::pair<uint32_t, DeviceWrites>>& parts) {
  S98Writer writer;
  for (const auto& part : parts) part.second(writer, part.first);
  return writer.wait(50).end().image();
}

Bytes later(const Bytes& image, const std::vector<LaterDevice>& devices) {
  LaterLayout layout;
  layout.devices = devices;
  return rewriteAsLater(image, layout);
}

class Devices : public testing::Test {
 protected:
  void SetUp() override { chipInit(3993600, 44100, true, ""); }

  static Samples render(const Bytes& image) {
    TempFile file = writeS98(image);
    Song* loaded = loadSong(file.path().c_str(), SongSettings{kDefaultSongEnding, true});
    if (loaded == nullptr) return {};
    setSongOutput(loaded, soundChipMaker(), testMixAccumulator());
    loaded->player.start(loaded);
    Samples out(2 * kFrames);
    loaded->player.render(loaded, out.data(), kFrames);
    loaded->player.stop(loaded);
    loaded->player.destroy(loaded);
    return out;
  }
};

double energyOf(const Samples& samples, int side) {
  double sum = 0;
  for (size_t i = size_t(side); i < samples.size(); i += 2) sum += double(samples[i]) * samples[i];
  return sum;
}

// Rising zero crossings of one side, after the first tenth of a second.
int crossingsOf(const Samples& samples, int side) {
  int count = 0;
  for (size_t i = 2 * 4410 + size_t(side); i + 2 < samples.size(); i += 2) {
    count += samples[i] < 0 && samples[i + 2] >= 0;
  }
  return count;
}

Samples side(const Samples& samples, int which) {
  Samples out;
  for (size_t i = size_t(which); i < samples.size(); i += 2) out.push_back(samples[i]);
  return out;
}

// Each device plays exactly what the PC-98 OPNA of a version 0 file plays with the same writes:
// the SSG of an OPN and of a YM2149 is the OPNA's, at a volume where the AY-3-8910's is not.
TEST_F(Devices, PlayTheirPartExactlyAsTheOpnaOfAVersion0Song) {
  constexpr uint8_t kVolume = 12;
  const Bytes fmAndSsg = song({{0, fmTone(600)}, {0, ssgTone(300, kVolume)}});
  const Bytes ssgAlone = song({{0, ssgTone(300, kVolume)}});
  const Samples withFm = render(fmAndSsg);
  const Samples withoutFm = render(ssgAlone);
  ASSERT_GT(energyOf(withFm, 0), energyOf(withoutFm, 0));
  ASSERT_GT(energyOf(withoutFm, 1), 0);
  const struct {
    const char* name;
    Bytes image;
    const Samples& expected;
  } cases[] = {
      {"OPN at the PC-88 clock", later(fmAndSsg, {{kOpn, 3993600, 0}}), withFm},
      {"OPN skips what it lacks",
       later(song({{0, fmTone(600)}, {0, ssgTone(300, kVolume)}, {0, opnaOnly()}}), {{kOpn, 3993600, 0}}),
       withFm},
      {"YM2149 at half the OPN clock", later(ssgAlone, {{kPsgYm2149, 1996800, 0}}), withoutFm},
      {"PSG skips FM writes", later(fmAndSsg, {{kPsgYm2149, 1996800, 0}}), withoutFm},
      {"unknown device before the OPNA",
       later(song({{0, fmTone(900)}, {1, fmTone(600)}, {1, ssgTone(300, kVolume)}}),
             {{kUnknownType, 4000000, 0}, {kOpnaType, kPc98OpnaClock, 0}}),
       withFm},
      {"unknown device after the OPNA",
       later(song({{0, fmTone(600)}, {1, fmTone(900)}, {0, ssgTone(300, kVolume)}}),
             {{kOpnaType, kPc98OpnaClock, 0}, {kUnknownType, 4000000, 0}}),
       withFm},
  };
  for (const auto& c : cases) EXPECT_EQ(render(c.image), c.expected) << c.name;
}

// Two OPNAs: each on its own chip, set up alike, so the output is exactly the sum of the two
// parts played alone (none of them comes near the limits).
TEST_F(Devices, SeveralDevicesAreMixed) {
  const Samples first = render(song({{0, fmTone(600)}}));
  const Samples second = render(song({{0, fmTone(850)}, {0, ssgTone(200)}}));
  const Samples both =
      render(later(song({{0, fmTone(600)}, {1, fmTone(850)}, {1, ssgTone(200)}}),
                   {{kOpnaType, kPc98OpnaClock, 0}, {kOpnaType, kPc98OpnaClock, 0}}));
  ASSERT_EQ(both.size(), first.size());
  ASSERT_GT(energyOf(first, 0), 0);
  ASSERT_GT(energyOf(second, 0), 0);
  Samples sum(first.size());
  for (size_t i = 0; i < sum.size(); ++i) sum[i] = int16_t(first[i] + second[i]);
  EXPECT_EQ(both, sum);
}

// A device at another clock plays at another pitch: twice the clock, an octave up, through the
// resampler designed for that chip's native rate.
TEST_F(Devices, ClockSetsPitch) {
  const int fm = crossingsOf(render(later(song({{0, fmTone(600)}}), {{kOpn, 3993600, 0}})), 0);
  const int fmFast = crossingsOf(render(later(song({{0, fmTone(600)}}), {{kOpn, 7987200, 0}})), 0);
  const int psg = crossingsOf(render(later(song({{0, ssgTone(400)}}), {{kPsgAy, 998400, 0}})), 0);
  const int psgFast = crossingsOf(render(later(song({{0, ssgTone(400)}}), {{kPsgAy, 1996800, 0}})), 0);
  ASSERT_GT(fm, 100);
  ASSERT_GT(psg, 50);
  EXPECT_NEAR(double(fmFast) / fm, 2.0, 0.02);
  EXPECT_NEAR(double(psgFast) / psg, 2.0, 0.04);
}

// Panning bits of the mono devices: a set bit keeps one side of a section or SSG channel silent;
// the other side plays as it would unpanned.
TEST_F(Devices, PanningBitsMuteOneSide) {
  const Bytes fm = song({{0, fmTone(600)}});
  const Bytes ssg = song({{0, ssgTone(300)}});
  const Samples fmCentre = render(later(fm, {{kOpn, 3993600, 0}}));
  const Samples ssgCentre = render(later(ssg, {{kPsgAy, 998400, 0}}));
  const Samples fmLeft = render(later(fm, {{kOpn, 3993600, 0x80}}));     // FM right muted
  const Samples ssgRight = render(later(ssg, {{kPsgAy, 998400, 0x01}}));  // channel A left muted
  const Samples ssgLeft = render(later(ssg, {{kPsgAy, 998400, 0x02}}));   // channel A right muted
  const Samples ssgOther = render(later(ssg, {{kPsgAy, 998400, 0x3C}}));  // only B, C muted
  ASSERT_GT(energyOf(fmCentre, 1), 0);
  EXPECT_EQ(side(fmLeft, 0), side(fmCentre, 0));
  EXPECT_EQ(energyOf(fmLeft, 1), 0);
  EXPECT_EQ(energyOf(ssgRight, 0), 0);
  EXPECT_EQ(side(ssgRight, 1), side(ssgCentre, 1));
  EXPECT_EQ(side(ssgLeft, 0), side(ssgCentre, 0));
  EXPECT_EQ(energyOf(ssgLeft, 1), 0);
  EXPECT_EQ(ssgOther, ssgCentre);
}

double rmsOf(const Samples& samples, int which) {
  const Samples one = side(samples, which);
  double sum = 0;
  for (size_t i = 4410; i < one.size(); ++i) sum += double(one[i]) * one[i];
  return std::sqrt(sum / double(one.size() - 4410));
}

// An AY-3-8910 plays its own DAC: at volume 15 exactly what a YM2149 at twice its clock plays at
// its top level (0 dB apart), at volume 8 its own level, 17.95 dB under its volume 15 where the
// YM2149's is 20.23 dB under; on the SoundChip and on a chip made for it alike. The SoundChip,
// given back, plays the YM2149 type again, for a version 0 song and for a caller driving it
// without a song.
TEST_F(Devices, AyPlaysItsOwnLevels) {
  constexpr uint32_t kAyClock = 998400;  // the OPN clock of a PC-98, as the YM2149's twice it
  auto ay = [](uint8_t volume) { return render(later(song({{0, ssgTone(254, volume)}}), {{kPsgAy, kAyClock, 0}})); };
  auto ym2149 = [](uint8_t volume) {
    return render(later(song({{0, ssgTone(254, volume)}}), {{kPsgYm2149, 2 * kAyClock, 0}}));
  };
  const Samples ayTop = ay(15), ayEight = ay(8), ym2149Top = ym2149(15), ym2149Eight = ym2149(8);
  ASSERT_GT(rmsOf(ayTop, 0), 500);
  EXPECT_EQ(ayTop, ym2149Top);
  EXPECT_NEAR(20 * std::log10(rmsOf(ayEight, 0) / rmsOf(ayTop, 0)), -17.95, 0.05);
  EXPECT_NEAR(20 * std::log10(rmsOf(ym2149Eight, 0) / rmsOf(ym2149Top, 0)), -20.23, 0.05);
  // After an OPNA, on a chip made for it: the OPNA's part and the AY's add up.
  const Samples fm = render(song({{0, fmTone(600)}}));
  const Samples both = render(later(song({{0, fmTone(600)}, {1, ssgTone(254, 8)}}),
                                    {{kOpnaType, kPc98OpnaClock, 0}, {kPsgAy, kAyClock, 0}}));
  ASSERT_EQ(both.size(), fm.size());
  Samples sum(fm.size());
  for (size_t i = 0; i < sum.size(); ++i) sum[i] = int16_t(fm[i] + ayEight[i]);
  EXPECT_EQ(both, sum);
  EXPECT_EQ(render(song({{0, ssgTone(254, 8)}})), ym2149Eight);
  // Driven without a song after an AY song, the SoundChip plays as after a YM2149 song.
  auto playedDirectly = [] {
    chipReset();
    chipWrite(0x00, 254);
    chipWrite(0x07, 0x3E);
    chipWrite(0x08, 8);
    std::vector<int32_t> mixed(2 * 4410, 0);
    chipMix(mixed.data(), 4410);
    return mixed;
  };
  ym2149(8);
  const std::vector<int32_t> afterYm2149 = playedDirectly();
  ay(8);
  EXPECT_EQ(playedDirectly(), afterYm2149);
}

// A DCSG plays clock / (32 N) on both sides, as loud as an SSG channel at level 15 at the same
// pitch (both through the board's capacitor), and its panning bits mute a side.
TEST_F(Devices, DcsgPlaysAtItsPitchAndTheSsgLevel) {
  const Samples dcsg = render(later(song({{0, dcsgTone(254)}}), {{kDcsg, kDcsgClock, 0}}));
  // The AY-3-8910 at half the DCSG's clock plays period 254 at the same 440.4 Hz.
  const Samples ssg = render(later(song({{0, ssgTone(254)}}), {{kPsgAy, kDcsgClock / 2, 0}}));
  const double seconds = (kFrames - 4410) / 44100.0;
  EXPECT_NEAR(crossingsOf(dcsg, 0) / seconds, kDcsgClock / (32.0 * 254), 3.0);
  EXPECT_EQ(side(dcsg, 0), side(dcsg, 1));
  ASSERT_GT(rmsOf(ssg, 0), 500);
  EXPECT_NEAR(20 * std::log10(rmsOf(dcsg, 0) / rmsOf(ssg, 0)), 0.0, 0.1);
  const Samples leftMuted = render(later(song({{0, dcsgTone(254)}}), {{kDcsg, kDcsgClock, 0x01}}));
  EXPECT_EQ(energyOf(leftMuted, 0), 0);
  EXPECT_EQ(side(leftMuted, 1), side(dcsg, 1));
  const Samples rightMuted = render(later(song({{0, dcsgTone(254)}}), {{kDcsg, kDcsgClock, 0x02}}));
  EXPECT_EQ(side(rightMuted, 0), side(dcsg, 0));
  EXPECT_EQ(energyOf(rightMuted, 1), 0);
}

// The OPLL and the OPL family: one full-scale carrier of each is as loud as the YM2608's, the mono
// ones follow the panning bits, the OPL3's outputs A and B are its two sides.
TEST_F(Devices, OpllAndOplPlayAtTheYm2608sLevel) {
  constexpr uint32_t kOpll = 6, kOpl = 7, kOpl2 = 8, kOpl3 = 9;
  const Samples opna = render(song({{0, fmTone(600)}}));
  ASSERT_GT(rmsOf(opna, 0), 2000);
  const struct {
    const char* name;
    DeviceWrites part;
    LaterDevice device;
  } chips[] = {{"OPLL", opllTone(), {kOpll, kDcsgClock, 0}},
               {"OPL", oplTone(), {kOpl, kDcsgClock, 0}},
               {"OPL2", oplTone(), {kOpl2, kDcsgClock, 0}},
               {"OPL3", oplTone(), {kOpl3, 4 * kDcsgClock, 0}}};
  for (const auto& c : chips) {
    const Samples out = render(later(song({{0, c.part}}), {c.device}));
    EXPECT_NEAR(20 * std::log10(rmsOf(out, 0) / rmsOf(opna, 0)), 0.0, 0.1) << c.name;
    EXPECT_EQ(side(out, 0), side(out, 1)) << c.name;
    LaterDevice leftMuted = c.device;
    leftMuted.panning = 0x01;
    const Samples panned = render(later(song({{0, c.part}}), {leftMuted}));
    if (c.device.type == kOpl3) {
      EXPECT_EQ(panned, out) << c.name << ": stereo itself, the panning word is not its";
    } else {
      EXPECT_EQ(energyOf(panned, 0), 0) << c.name;
      EXPECT_EQ(side(panned, 1), side(out, 1)) << c.name;
    }
  }
  // In OPL3 mode (NEW set in the second bank), output B alone is the right side.
  const DeviceWrites bOnly = [](S98Writer& w, uint32_t d) { w.writeTo(d, 0x105, 0x01).writeTo(d, 0xC0, 0x20); };
  const Samples rightOnly = render(later(song({{0, oplTone()}, {0, bOnly}}), {{kOpl3, 4 * kDcsgClock, 0}}));
  EXPECT_EQ(energyOf(rightOnly, 0), 0);
  EXPECT_GT(energyOf(rightOnly, 1), 0);
}

// Devices that cannot play leave silence, never a fault: not emulated, or a clock of 0.
TEST_F(Devices, DevicesThatCannotPlayAreSilent) {
  const Bytes fm = song({{0, fmTone(600)}, {0, ssgTone(300)}});
  for (const auto& devices : std::vector<std::vector<LaterDevice>>{
           {{kUnknownType, 4000000, 0}}, {{kOpnaType, 0, 0}}, {{kPsgAy, 0xFFFFFFFF, 0}}, {{0, 0, 0}},
           {{kOpm, 0, 0}}, {{kOpn2, 0xFFFFFFFF, 0}}}) {
    const Samples out = render(later(fm, devices));
    ASSERT_EQ(out.size(), size_t(2 * kFrames));
    EXPECT_EQ(energyOf(out, 0) + energyOf(out, 1), 0) << devices[0].type << " " << devices[0].clock;
  }
  // And the SoundChip is left set up for version 0 songs again.
  EXPECT_EQ(render(later(fm, {{kPsgAy, 1996800, 0x15}})).size(), size_t(2 * kFrames));
  EXPECT_EQ(render(fm), render(later(fm, {{kOpnaType, kPc98OpnaClock, 0}})));
}

// At most four devices play on YM2608 chips: a fifth that could play is skipped as one not
// emulated is, and a device that is skipped anyway takes none of the four places. Other chips
// play beside them, twelve devices in all.
TEST_F(Devices, AtMostFourPlayOnTheYm2608AndTwelveInAll) {
  std::vector<std::pair<uint32_t, DeviceWrites>> parts;
  for (uint32_t device = 0; device < 6; ++device)
    parts.push_back({device, fmTone(uint16_t(400 + 90 * device))});
  const Bytes tones = song(parts);
  const LaterDevice opna = {kOpnaType, kPc98OpnaClock, 0}, none = {0, 0, 0};
  const LaterDevice unknown = {kUnknownType, 4000000, 0};
  const Samples four = render(later(tones, {opna, opna, opna, opna, none, none}));
  ASSERT_GT(energyOf(four, 0), 0);
  EXPECT_EQ(render(later(tones, {opna, opna, opna, opna, opna, opna})), four);
  EXPECT_NE(render(later(tones, {opna, opna, opna, none, opna, none})), four);
  EXPECT_EQ(render(later(tones, {unknown, opna, opna, opna, opna, opna})),
            render(later(tones, {unknown, opna, opna, opna, opna, none})));

  // Thirteen DCSGs, each on a tone of its own: the thirteenth is not heard.
  std::vector<std::pair<uint32_t, DeviceWrites>> dcsgWrites;
  for (uint32_t device = 0; device < 13; ++device) dcsgWrites.push_back({device, dcsgTone(uint16_t(200 + 7 * device))});
  const Bytes dcsgTones = song(dcsgWrites);
  const LaterDevice dcsg = {kDcsg, kDcsgClock, 0};
  const std::vector<LaterDevice> twelve(12, dcsg);
  std::vector<LaterDevice> thirteen = twelve, twelveAndNone = twelve;
  thirteen.push_back(dcsg);
  twelveAndNone.push_back(none);
  EXPECT_EQ(render(later(dcsgTones, thirteen)), render(later(dcsgTones, twelveAndNone)));
}

}  // namespace

namespace {

// An OPNA and an OPM in one song: both play, each as it plays alone, and the output is their sum.
// The same for an OPN2 beside an OPNA.
TEST_F(Devices, OpmAndOpn2PlayBesideAnOpna) {
  const Samples opna = render(later(song({{0, fmTone(600)}}), {{kOpnaType, kPc98OpnaClock, 0}}));
  for (const auto& [type, clock, part] :
       {std::make_tuple(kOpm, kOpmClock, opmTone(0x4A)), std::make_tuple(kOpn2, kOpn2Clock, fmTone(850))}) {
    const Samples alone = render(later(song({{0, part}}), {{type, clock, 0}}));
    const Samples both =
        render(later(song({{0, fmTone(600)}, {1, part}}), {{kOpnaType, kPc98OpnaClock, 0}, {type, clock, 0}}));
    ASSERT_GT(energyOf(alone, 0), 0) << type;
    ASSERT_GT(energyOf(alone, 1), 0) << type;
    Samples sum(opna.size());
    for (size_t i = 0; i < sum.size(); ++i) sum[i] = int16_t(opna[i] + alone[i]);
    EXPECT_EQ(both, sum) << type;
  }
}

// The level about the mean: the OPN2's ladder leaves a small constant under its carrier.
double acRmsOf(const Samples& samples, int which) {
  const Samples one = side(samples, which);
  double sum = 0, squares = 0;
  for (size_t i = 4410; i < one.size(); ++i) {
    sum += one[i];
    squares += double(one[i]) * one[i];
  }
  const double count = double(one.size() - 4410), mean = sum / count;
  return std::sqrt(squares / count - mean * mean);
}

// One full-scale sine carrier on one channel comes out at the same level from every FM chip, at
// its own native rate and through its own resampler, and the module's FM volume scales each alike.
TEST_F(Devices, OneFullCarrierIsAsLoudOnEveryFmChip) {
  struct Chip {
    const char* name;
    std::vector<LaterDevice> devices;
    DeviceWrites tone;
  };
  const Chip chips[] = {
      {"OPNA", {{kOpnaType, kPc98OpnaClock, 0}}, fmTone(600)},
      {"OPN", {{kOpn, 3993600, 0}}, fmTone(600)},
      {"OPN2", {{kOpn2, kOpn2Clock, 0}}, fmTone(600)},
      {"OPN2 channel 4 (second bank)", {{kOpn2, kOpn2Clock, 0}},
       [](S98Writer& writer, uint32_t device) {
         writeSineVoice([&](uint32_t a, uint32_t d) { writer.writeTo(device, a, uint8_t(d)); }, 3, 600, 4);
         writer.writeTo(device, 0x28, keyAllOperators(3, true));
       }},
      {"OPM", {{kOpm, kOpmClock, 0}}, opmTone(0x3A)},
      {"OPM channel 8", {{kOpm, kOpmClock, 0}}, opmTone(0x3A, 7)},
  };
  const double reference = acRmsOf(render(later(song({{0, chips[0].tone}}), chips[0].devices)), 0);
  ASSERT_GT(reference, 2800);  // 4084 / sqrt(2), less what the resampler's pass band leaves
  for (const Chip& chip : chips) {
    const Samples out = render(later(song({{0, chip.tone}}), chip.devices));
    std::printf("%-30s %8.1f rms, %+.3f dB re the OPNA\n", chip.name, acRmsOf(out, 0),
                20 * std::log10(acRmsOf(out, 0) / reference));
    EXPECT_NEAR(20 * std::log10(acRmsOf(out, 0) / reference), 0.0, 0.05) << chip.name;
    EXPECT_NEAR(20 * std::log10(acRmsOf(out, 1) / reference), 0.0, 0.05) << chip.name;
  }
  chipSetFmVolume(-20);  // 10 dB down
  for (const Chip& chip : chips) {
    const Samples out = render(later(song({{0, chip.tone}}), chip.devices));
    EXPECT_NEAR(20 * std::log10(acRmsOf(out, 0) / reference), -10.0, 0.05) << chip.name;
  }
  chipSetFmVolume(0);
}

// The OPN2 and the OPM pan themselves by their own L and R bits; the S98 panning word, which is
// for mono chips, leaves them as they are.
TEST_F(Devices, OpmAndOpn2PanByTheirOwnBits) {
  const Samples left = render(later(song({{0, opmTone(0x4A, 2, 0x40)}}), {{kOpm, kOpmClock, 0}}));
  EXPECT_GT(energyOf(left, 0), 0);
  EXPECT_EQ(energyOf(left, 1), 0);
  const Bytes opn2Right = song({{0, fmTone(600)}, {0, [](S98Writer& writer, uint32_t device) {
                                   writer.writeTo(device, 0xB4, 0x40);
                                 }}});
  const Samples right = render(later(opn2Right, {{kOpn2, kOpn2Clock, 0}}));
  EXPECT_GT(energyOf(right, 1), 0);
  // The OPN2's silence is taken off with its level: a side no channel is heard on is silent.
  EXPECT_EQ(energyOf(right, 0), 0);
  const Samples both = render(later(song({{0, opmTone(0x4A)}}), {{kOpm, kOpmClock, 0}}));
  EXPECT_EQ(render(later(song({{0, opmTone(0x4A)}}), {{kOpm, kOpmClock, 0x03}})), both);
}

// Writes to registers a chip lacks change nothing: the OPN2's SSG, rhythm, six-channel,
// prescaler and ADPCM-B addresses, the OPM's second bank.
TEST_F(Devices, RegistersAChipLacksAreIgnored) {
  const DeviceWrites opnaSections = [](S98Writer& writer, uint32_t device) {
    ssgTone(300)(writer, device);
    writer.writeTo(device, 0x11, 0x3F).writeTo(device, 0x18, 0xDF).writeTo(device, 0x10, 0x01);
    writer.writeTo(device, 0x29, 0x1F).writeTo(device, 0x2F, 0);
    writer.writeTo(device, 0x100, 0x80).writeTo(device, 0x10B, 0xFF);
  };
  const DeviceWrites secondBank = [](S98Writer& writer, uint32_t device) {
    for (uint32_t reg = 0x100; reg < 0x200; reg += 7) writer.writeTo(device, reg, 0xFF);
  };
  const std::vector<LaterDevice> opn2 = {{kOpn2, kOpn2Clock, 0}}, opm = {{kOpm, kOpmClock, 0}};
  EXPECT_EQ(render(later(song({{0, fmTone(600)}, {0, opnaSections}}), opn2)), render(later(song({{0, fmTone(600)}}), opn2)));
  EXPECT_EQ(render(later(song({{0, opmTone(0x4A)}, {0, secondBank}}), opm)), render(later(song({{0, opmTone(0x4A)}}), opm)));
}

}  // namespace
