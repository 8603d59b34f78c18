// Our ADPCM-B encoder, checked by decoding its output the way the chip does: with a decoder
// written here from the chip's decoding rules, and through the emulator's ADPCM-B block.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "adpcmb_encoder.h"
#include "s98_reading.h"
#include "score_parser.h"
#include "song_composer.h"
#include "ym2608/adpcmb.h"

using namespace compose;
using namespace fm;
using namespace ssg;
using namespace ym2608;

namespace {

// The chip's decoder: d = (2m+1)·D/8 with the sign from bit 3; X clamped to 16 bits; D scaled
// by 57, 57, 57, 57, 77, 102, 128 or 153 out of 64 and kept within 127..24576.
std::vector<int32_t> chipDecode(const std::vector<uint8_t>& bytes, size_t count) {
  // Written apart from the encoder and the tool decoder, so that an error shared by those two
  // still shows. Both the value and the step carry over from code to code, so one wrong code
  // disturbs what follows.
  static const int kFactor[8] = {57, 57, 57, 57, 77, 102, 128, 153};
  std::vector<int32_t> out;
  int32_t x = 0, step = 127;
  for (size_t i = 0; i < count; ++i) {
    int code = i % 2 ? bytes[i / 2] & 15 : bytes[i / 2] >> 4;
    int m = code & 7;
    // The change uses the step from before this code's scaling. From the start, code 7 gives 15 x
    // 127 / 8 = 238, and only then does the step grow to 127 x 153 / 64 = 303.
    int32_t d = (2 * m + 1) * step / 8;
    // The sign is applied after the division, so rises and falls are rounded alike.
    x += (code & 8) ? -d : d;
    x = x < -32768 ? -32768 : x > 32767 ? 32767 : x;
    step = step * kFactor[m] / 64;
    step = step < 127 ? 127 : step > 24576 ? 24576 : step;
    out.push_back(x);
  }
  return out;
}

std::vector<int16_t> sine(double frequency, double rate, double amplitude, size_t count) {
  std::vector<int16_t> out(count);
  for (size_t i = 0; i < count; ++i)
    out[i] = static_cast<int16_t>(std::lround(amplitude * std::sin(2 * M_PI * frequency * i / rate)));
  return out;
}

double snrDb(const std::vector<int16_t>& original, const std::vector<int32_t>& decoded) {
  double signal = 0, noise = 0;
  for (size_t i = 0; i < original.size(); ++i) {
    signal += double(original[i]) * original[i];
    // Assumes at least as many decoded values as originals. The floor of 1 on the noise below
    // avoids dividing by zero when the two match exactly.
    noise += double(original[i] - decoded[i]) * (original[i] - decoded[i]);
  }
  return 10 * std::log10(signal / std::max(noise, 1.0));
}

TEST(AdpcmbEncoder, SinesSurviveTheRoundTrip) {
  struct Case {
    double frequency, amplitude, minimumSnr;
  };
  // Each wave lasts one second at 16000 Hz. At 3000 Hz a cycle has only about 5.3 samples, so
  // neighbours lie far apart and the codes follow them less closely; its bound is the lowest.
  const Case kCases[] = {{100, 30000, 30}, {440, 16000, 25}, {440, 1000, 20}, {3000, 8000, 12}};
  for (const Case& c : kCases) {
    std::vector<int16_t> wave = sine(c.frequency, 16000, c.amplitude, 16000);
    std::vector<uint8_t> bytes = adpcmbEncode(wave.data(), wave.size());
    ASSERT_EQ(bytes.size(), wave.size() / 2);
    EXPECT_GT(snrDb(wave, chipDecode(bytes, wave.size())), c.minimumSnr)
        << c.frequency << " Hz, amplitude " << c.amplitude;
  }
}

TEST(AdpcmbEncoder, SilenceStaysNearZeroAndFullScaleNeverWraps) {
  std::vector<int16_t> quiet(2000, 0);
  std::vector<int32_t> decoded = chipDecode(adpcmbEncode(quiet.data(), quiet.size()), quiet.size());
  // No code means "no change": even the smallest moves the value by 127 / 8 = 15. Silence
  // therefore decodes to small swings around zero, not to zero itself.
  for (int32_t v : decoded) EXPECT_LE(std::abs(v), 16);

  std::vector<int16_t> square;
  for (int edge = 0; edge < 8; ++edge) square.insert(square.end(), 200, edge % 2 ? -32768 : 32767);
  decoded = chipDecode(adpcmbEncode(square.data(), square.size()), square.size());
  for (int edge = 0; edge < 8; ++edge) {
    // The first 20 samples after each edge are left out because the step needs several codes to
    // grow enough for a full-scale jump. A value that wrapped round would have the wrong sign and
    // fail here.
    for (int i = 20; i < 200; ++i) {
      int32_t v = decoded[edge * 200 + i];
      ASSERT_GT(edge % 2 ? -v : v, 30000) << "edge " << edge << " sample " << i;
    }
  }
}

TEST(AdpcmbEncoder, TwoCodesAByteHighNibbleFirst) {
  const int16_t loud[3] = {30000, -30000, 0};
  std::vector<uint8_t> bytes = adpcmbEncode(loud, 3);
  ASSERT_EQ(bytes.size(), 2u);  // an odd count is padded to a whole byte
  // The first code can move the value by 238 at most, far short of 30000, so it must have the full
  // magnitude 7 and a clear sign bit.
  EXPECT_EQ(bytes[0] >> 4, 0x7);  // the largest step up comes first
  EXPECT_EQ(bytes[0] & 0x8, 0x8);  // then a step down
}

TEST(AdpcmbEncoder, ToolDecoderFollowsTheChip) {
  std::vector<uint8_t> codes(5000);
  // A fixed seed gives the same codes on every run with the same library, so a failing index can
  // be found again.
  srand(2608);
  for (uint8_t& b : codes) b = static_cast<uint8_t>(rand());
  std::vector<int32_t> expected = chipDecode(codes, codes.size() * 2);
  AdpcmBDecoder decoder;
  for (size_t i = 0; i < expected.size(); ++i) {
    adpcmbDecodeCode(&decoder, i % 2 ? codes[i / 2] & 15 : codes[i / 2] >> 4);
    // Compared after every code, so the test stops at the first one where the two decoders part.
    ASSERT_EQ(decoder.value, expected[i]) << "code " << i;
  }
}

// A sine stored in the emulator's ADPCM-B memory and played back at half the native rate comes
// out as the same sine at the level register's scale.
TEST(AdpcmbEncoder, PlaysBackThroughTheEmulatorsAdpcmbBlock) {
  std::vector<uint8_t> memory(256 * 1024);
  AdpcmB adpcm{};
  adpcmbAttachMemory(&adpcm, memory.data(), static_cast<uint32_t>(memory.size()));
  adpcmbReset(&adpcm);
  adpcmbSetVolume(&adpcm, 0);

  const double nativeRate = 3993600.0 / 72;
  // The length fills whole 32-byte units: 6400 samples make 3200 bytes, or 100 units. The stop
  // unit below is inclusive, hence 99.
  std::vector<int16_t> wave = sine(1000, nativeRate / 2, 16000, 64 * 100);
  std::vector<uint8_t> bytes = adpcmbEncode(wave.data(), wave.size());
  const uint32_t stopUnit = static_cast<uint32_t>(bytes.size() / 32 - 1);
  // The address range has to be set before any data goes to register 0x08, because those writes
  // fill the memory from the start address on.
  const uint8_t setUp[][2] = {{0x00, 0x01}, {0x00, 0x60}, {0x01, 0x02}, {0x02, 0},
                              {0x03, 0},    {0x04, static_cast<uint8_t>(stopUnit)},
                              {0x05, static_cast<uint8_t>(stopUnit >> 8)}};
  for (const auto& w : setUp) adpcmbWrite(&adpcm, w[0], w[1]);
  for (uint8_t b : bytes) adpcmbWrite(&adpcm, 0x08, b);
  // Registers 0x02 to 0x05 are not written again, so playback relies on the range left from the
  // upload. The step 0x8000 is half of 65536, giving one sample every two frames. The start
  // command comes last, once level and rate are in place.
  const uint8_t play[][2] = {{0x00, 0x01}, {0x01, 0xC2}, {0x0B, 255}, {0x09, 0x00}, {0x0A, 0x80}, {0x00, 0xA0}};
  for (const auto& w : play) adpcmbWrite(&adpcm, w[0], w[1]);

  // Two frames a sample make 12800; stopping 16 short keeps the end of the sample out of the
  // measurement.
  const int frames = static_cast<int>(wave.size() * 2) - 16;
  std::vector<int32_t> stereo(2 * frames, 0);
  adpcmbMix(&adpcm, stereo.data(), frames);
  double best = 0, outPower = 0, inPower = 0;
  // The block's output delay is not assumed: lags of 0 to 4 frames are tried and the best match
  // kept. Starting at frame 400 skips the onset and keeps the wave index from going negative.
  for (int lag = 0; lag <= 4; ++lag) {
    double cross = 0, a = 0, b = 0;
    for (int n = 400; n < frames - 8; ++n) {
      double out = stereo[2 * n], in = wave[(n - lag) / 2];
      cross += out * in, a += out * out, b += in * in;
    }
    // This correlation ignores loudness, so the powers at the best lag are kept for the separate
    // level check, which expects about 0.498.
    if (a > 0 && cross / std::sqrt(a * b) > best) best = cross / std::sqrt(a * b), outPower = a, inPower = b;
  }
  EXPECT_GT(best, 0.99);
  EXPECT_NEAR(std::sqrt(outPower / inPower), 255.0 / 512.0, 0.03);
  for (int n = 0; n < frames; ++n) ASSERT_EQ(stereo[2 * n], stereo[2 * n + 1]);
}

// The composer's own register writes fill the block's memory with the encoded sample.
TEST(AdpcmbEncoder, ComposedSongFillsTheEmulatorsMemory) {
  Score score;
  std::string error;
  std::vector<uint8_t> image;
  ASSERT_TRUE(parseScore("title t\nsample s ms=200\nadpcm sample=s\nsection a\n adpcm c4 -\nend\narrange a\n",
                         &score, &error)) << error;
  ASSERT_TRUE(composeSong(score, &image, &error)) << error;
  ReadSong song = readSong(image);

  // The filler marks bytes never written: the check after the comparison finds it right behind the
  // sample, which shows that the upload did not run on.
  std::vector<uint8_t> memory(256 * 1024, 0xEE);
  AdpcmB adpcm{};
  adpcmbAttachMemory(&adpcm, memory.data(), static_cast<uint32_t>(memory.size()));
  adpcmbReset(&adpcm);
  // Tick 0 holds the upload and also the first note's start, which is why the mix further down is
  // heard without any further writes.
  for (const LoggedWrite& w : song.writes)
    if (w.tick == 0 && w.address >= 0x100 && w.address <= 0x110) adpcmbWrite(&adpcm, w.address & 0xFF, w.data);
  std::vector<LoggedWrite> stored = writesTo(song, 0x108);
  ASSERT_FALSE(stored.empty());
  // Holds only while the song sends all its sample data at tick 0; a later data write would be
  // expected here but never have reached the memory.
  for (size_t i = 0; i < stored.size(); ++i) ASSERT_EQ(memory[i], stored[i].data) << "byte " << i;
  EXPECT_EQ(memory[stored.size()], 0xEE);

  std::vector<int32_t> stereo(2 * 4000, 0);
  adpcmbMix(&adpcm, stereo.data(), 4000);
  int32_t loudest = 0;
  for (int32_t v : stereo) loudest = std::max(loudest, std::abs(v));
  EXPECT_GT(loudest, 2000);
}

}  // namespace
