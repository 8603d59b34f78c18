// The composer's output read back as the chip would hear it: set-up, note timing, the SSG's
// level steps, rhythm hits, the ADPCM-B sample in memory, the loop, and compose-time errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "adpcmb_encoder.h"
#include "pitch.h"
#include "s98_reading.h"
#include "score_parser.h"
#include "song_composer.h"

using namespace compose;

namespace {

// 125 beats a minute, four steps a beat: 12 ticks a step.
const std::string kHead =
    "title Unit\ntempo 125\n"
    "patch two alg=4 fb=1 ams=2 pms=3\n"
    "  op1 ar=31 tl=30\n  op2 ar=31 tl=10\n  op3 ar=31 tl=40\n  op4 ar=31 tl=12\n";

ReadSong compose(const std::string& text) {
  Score score;
  std::string error;
  std::vector<uint8_t> image;
  EXPECT_TRUE(parseScore(text, &score, &error)) << error;
  EXPECT_TRUE(composeSong(score, &image, &error)) << error;
  ReadSong song = readSong(image);
  EXPECT_TRUE(song.ok);
  return song;
}

std::string composeError(const std::string& text) {
  Score score;
  std::string error;
  std::vector<uint8_t> image;
  EXPECT_TRUE(parseScore(text, &score, &error)) << error;
  EXPECT_FALSE(composeSong(score, &image, &error));
  return error;
}

std::vector<std::pair<uint32_t, int>> ticksAndData(const std::vector<LoggedWrite>& writes) {
  std::vector<std::pair<uint32_t, int>> out;
  for (const LoggedWrite& w : writes) out.emplace_back(w.tick, w.data);
  return out;
}

TEST(SongComposer, HeaderLengthAndLoop) {
  ReadSong song = compose(kHead + "fm1 patch=two\nsection a\n fm1 c4 . . .\nend\n"
                                  "section b\n fm1 d4 . e4 .\nend\narrange a loop b\n");
  EXPECT_EQ(song.title, "Unit");
  EXPECT_EQ(song.dataOffset, 28u + 5u);
  EXPECT_EQ(song.endTick, 8u * 12u);
  EXPECT_EQ(song.loopTick, 48);
  ASSERT_FALSE(song.writes.empty());
  EXPECT_EQ(song.writes[0].address, 0x29u);
  EXPECT_EQ(song.writes[0].data, 0x9F);
  // The loop starts by setting the channels up again, so that every pass sounds the same.
  auto enables = ticksAndData(writesTo(song, 0x29));
  EXPECT_EQ(enables, (std::vector<std::pair<uint32_t, int>>{{0, 0x9F}, {48, 0x9F}}));
  auto patchWrites = writesTo(song, 0xB0);
  ASSERT_EQ(patchWrites.size(), 2u);
  EXPECT_EQ(patchWrites[1].tick, 48u);
}

TEST(SongComposer, NoLoopLeavesTheLoopOffsetZero) {
  ReadSong song = compose(kHead + "fm1 patch=two\nsection a\n fm1 c4\nend\narrange a\n");
  EXPECT_EQ(song.loopOffset, 0u);
  EXPECT_EQ(song.endTick, 12u);
}

TEST(SongComposer, LongWaitsUseMultiByteCounts) {
  // Ten beats a minute, one step a beat: waits of 600 ticks, whose counts take two bytes.
  ReadSong song = compose("title t\ntempo 10\ngrid beat=1 bar=1\nsection a\n rhythm b b\nend\narrange a\n");
  EXPECT_EQ(ticksAndData(writesTo(song, 0x10)),
            (std::vector<std::pair<uint32_t, int>>{{0, 0xBF}, {0, 0x01}, {600, 0x01}}));
  EXPECT_EQ(song.endTick, 1200u);
}

TEST(SongComposer, FmNotesKeyOnAtTheirStepAndOffOneTickBeforeTheNext) {
  ReadSong song = compose(kHead + "fm1 patch=two vol=5 pan=R\nfm4 patch=two\n"
                                  "section a\n fm1 c4*2 a4 .\n fm4 . e4 - -\nend\narrange a\n");
  auto keys = ticksAndData(writesTo(song, 0x28));
  std::vector<std::pair<uint32_t, int>> played;
  for (auto& k : keys)
    if (k.first > 0) played.push_back(k);
  EXPECT_EQ(played, (std::vector<std::pair<uint32_t, int>>{
                        {12, 0xF4},                          // fm4 (bank 1): e4 to the end
                        {23, 0x00}, {24, 0xF0}, {35, 0x00},  // fm1: c4 for two steps, a4 for one
                        {47, 0x04}}));
  // c4: block 4, F-number 618; a4: block 4, F-number 1040; high byte first.
  EXPECT_EQ(ticksAndData(writesTo(song, 0xA4)), (std::vector<std::pair<uint32_t, int>>{{0, 0x22}, {24, 0x24}}));
  EXPECT_EQ(ticksAndData(writesTo(song, 0xA0)), (std::vector<std::pair<uint32_t, int>>{{0, 0x6A}, {24, 0x10}}));
  EXPECT_EQ(writesTo(song, 0x1A0).at(0).tick, 12u);
  // vol adds to the carriers' TL (algorithm 4: op2 and op4) only; pan and LFO depths in 0xB4.
  EXPECT_EQ(writesTo(song, 0x40).at(0).data, 30);
  EXPECT_EQ(writesTo(song, 0x48).at(0).data, 15);
  EXPECT_EQ(writesTo(song, 0x4C).at(0).data, 17);
  EXPECT_EQ(writesTo(song, 0xB4).at(0).data, 0x40 | 0x20 | 0x03);
  EXPECT_EQ(writesTo(song, 0x1B4).at(0).data, 0xC0 | 0x20 | 0x03);
  EXPECT_EQ(writesTo(song, 0xB0).at(0).data, 1 << 3 | 4);
}

TEST(SongComposer, PatchChangeRewritesTheChannelBeforeItsNote) {
  ReadSong song = compose(kHead +
                          "patch soft alg=7\n op1 tl=50\n op2 tl=50\n op3 tl=50\n op4 tl=50\n"
                          "fm1 patch=two\nsection a\n fm1 c4 @soft d4\nend\narrange a\n");
  auto algorithms = ticksAndData(writesTo(song, 0xB0));
  ASSERT_EQ(algorithms.size(), 2u);
  EXPECT_EQ(algorithms[1], std::make_pair(12u, 7));
  auto keyOn = std::find_if(song.writes.begin(), song.writes.end(),
                            [](const LoggedWrite& w) { return w.address == 0x28 && w.data == 0xF0 && w.tick == 12; });
  auto patch = std::find_if(song.writes.begin(), song.writes.end(),
                            [](const LoggedWrite& w) { return w.address == 0xB0 && w.tick == 12; });
  EXPECT_LT(patch, keyOn);
}

TEST(SongComposer, SsgLevelsFadeByStepsAndStopAtTheNoteEnd) {
  ReadSong song = compose(kHead + "ssg1 mode=tone level=10 decay=2\nssg2 mode=tone env=13 period=300\n"
                                  "ssg3 mode=noise level=7 noise=5\n"
                                  "section a\n ssg1 c5*2 .\n ssg2 a4 . .\n ssg3 . x .\nend\narrange a\n");
  auto levels = ticksAndData(writesTo(song, 0x08));
  std::vector<std::pair<uint32_t, int>> expected = {{0, 0}, {0, 10}};
  for (int level = 9, tick = 2; level >= 1; --level, tick += 2) expected.emplace_back(tick, level);
  expected.emplace_back(23, 0);
  EXPECT_EQ(levels, expected);
  EXPECT_EQ(writesTo(song, 0x00).at(0).data, 119);  // 62400 / 523.25 Hz
  EXPECT_EQ(ticksAndData(writesTo(song, 0x09)),
            (std::vector<std::pair<uint32_t, int>>{{0, 0}, {0, 0x10}, {11, 0}}));
  EXPECT_EQ(writesTo(song, 0x0B).at(0).data, 300 & 0xFF);
  EXPECT_EQ(writesTo(song, 0x0C).at(0).data, 300 >> 8);
  EXPECT_EQ(writesTo(song, 0x0D).at(0).data, 13);
  EXPECT_EQ(ticksAndData(writesTo(song, 0x06)), (std::vector<std::pair<uint32_t, int>>{{12, 5}}));
  // Tone on for A and B, noise only on C.
  EXPECT_EQ(writesTo(song, 0x07).at(0).data, 0x80 | 0x04 | 0x08 | 0x10);
}

TEST(SongComposer, RhythmHitsAndLevels) {
  ReadSong song = compose(kHead + "rhythm total=40\nsd level=20 pan=L\n"
                                  "section a\n rhythm bh . sr .\nend\narrange a\n");
  EXPECT_EQ(ticksAndData(writesTo(song, 0x10)),
            (std::vector<std::pair<uint32_t, int>>{{0, 0xBF}, {0, 0x09}, {24, 0x22}}));
  EXPECT_EQ(writesTo(song, 0x11).at(0).data, 40);
  EXPECT_EQ(writesTo(song, 0x19).at(0).data, 0x80 | 20);
  EXPECT_EQ(writesTo(song, 0x18).at(0).data, 0xC0);
}

TEST(SongComposer, AdpcmSampleIsWrittenToMemoryAndPlayedAtTheNotesPitch) {
  ReadSong song = compose(kHead + "sample s rate=16000 note=c4 ms=300\nadpcm sample=s level=90\n"
                                  "section a\n adpcm c4 . c5 -\nend\narrange a\n");
  // Memory-write mode, then the bytes, all before the first wait.
  auto memory = writesTo(song, 0x108);
  ASSERT_FALSE(memory.empty());
  EXPECT_EQ(memory.size() % 32, 0u);
  EXPECT_GE(memory.size(), 16000u * 300 / 1000 / 2);
  for (const LoggedWrite& w : memory) EXPECT_EQ(w.tick, 0u);
  auto firstByte = std::find_if(song.writes.begin(), song.writes.end(),
                                [](const LoggedWrite& w) { return w.address == 0x108; });
  auto control = std::find_if(song.writes.begin(), firstByte,
                              [](const LoggedWrite& w) { return w.address == 0x100 && w.data == 0x60; });
  EXPECT_NE(control, firstByte);
  // The stop address covers the stored bytes in 32-byte units.
  auto stopLow = writesTo(song, 0x104), stopHigh = writesTo(song, 0x105);
  EXPECT_EQ((stopLow.at(0).data | stopHigh.at(0).data << 8) + 1u, memory.size() / 32);
  // The sample as stored decodes to a sound that has faded out by the last unit, which is
  // silence, so that the end of a note makes no click.
  AdpcmBDecoder decoder;
  const size_t codes = memory.size() * 2;
  int32_t loudest = 0, tail = 0;  // tail: over the last unit's 64 codes
  for (size_t i = 0; i < codes; ++i) {
    adpcmbDecodeCode(&decoder, i % 2 ? memory[i / 2].data & 15 : memory[i / 2].data >> 4);
    int32_t& peak = i < codes - 64 ? loudest : tail;
    peak = std::max(peak, std::abs(decoder.value));
  }
  EXPECT_GT(loudest, 8000);
  EXPECT_LT(tail, 200);
  // Notes: start at their step, stop one tick before the next event; an octave doubles delta-N.
  EXPECT_EQ(ticksAndData(writesTo(song, 0x100)).back(), std::make_pair(47u, 0x01));
  std::vector<uint32_t> starts;
  for (const LoggedWrite& w : writesTo(song, 0x100))
    if (w.data == 0xA0) starts.push_back(w.tick);
  EXPECT_EQ(starts, (std::vector<uint32_t>{0, 24}));
  auto low = writesTo(song, 0x109), high = writesTo(song, 0x10A);
  ASSERT_EQ(low.size(), 2u);
  int deltaC4 = low[0].data | high[0].data << 8, deltaC5 = low[1].data | high[1].data << 8;
  EXPECT_NEAR(deltaC5, 2 * deltaC4, 1);
  EXPECT_NEAR(deltaC4, 16000 / kFmRate * 65536, 16000 / kFmRate * 65536 * 0.01);
  EXPECT_EQ(writesTo(song, 0x10B).at(0).data, 90);
}

TEST(SongComposer, ErrorsForWhatTheChipCannotPlay) {
  const std::pair<std::string, std::string> kCases[] = {
      {"title t\nsection a\n fm2 . c4\nend\narrange a\n", "section 'a', fm2 step 2: the channel has no patch"},
      {kHead + "fm1 patch=two\nsection a\n fm1 c8\nend\narrange a\n", "fm1 step 1: note c8 is outside c0-b7"},
      {"title t\nsection a\n ssg3 c4\nend\narrange a\n", "ssg3 step 1: the voice has no mode"},
      {"title t\nsection a\n adpcm c4\nend\narrange a\n", "adpcm step 1: no adpcm sample is set"},
      {"title t\nsample s rate=16000 note=c4\nadpcm sample=s\nsection a\n adpcm c7\nend\narrange a\n",
       "adpcm step 1: note c7 is beyond the ADPCM-B rate"},
      {"title t\ntempo 600\ngrid beat=10 bar=10\nsection a\n rhythm b\nend\narrange a\n",
       "the tempo leaves less than two ticks a step"},
  };
  for (const auto& entry : kCases) {
    std::string error = composeError(entry.first);
    EXPECT_NE(error.find(entry.second), std::string::npos)
        << "expected \"" << entry.second << "\"\n got \"" << error << "\"";
  }
}

TEST(Pitch, CheckValues) {
  EXPECT_EQ(fmPitch(60).block, 4);
  EXPECT_EQ(fmPitch(60).fnumber, 618);   // middle C, 261.5 Hz at the PC-98 clock
  EXPECT_EQ(fmPitch(69).fnumber, 1040);  // a4 = 440 Hz
  EXPECT_EQ(fmPitch(12).block, 0);
  EXPECT_EQ(fmPitch(12).fnumber, 618);
  EXPECT_EQ(fmPitch(107).block, 7);
  EXPECT_EQ(fmPitch(107).fnumber, 1167);
  EXPECT_EQ(ssgPeriod(69), 142);  // 62400 / 440
  EXPECT_EQ(ssgPeriod(12), 3816);  // c0: the PC-98 drivers' period for the lowest C
  EXPECT_EQ(adpcmDeltaN(60, noteFrequency(60), 16000), 18905);
  EXPECT_EQ(adpcmDeltaN(60, noteFrequency(60), 60000), 0);
}

}  // namespace
